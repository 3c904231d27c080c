// Text layout with arbitrary UTF-8 (invalid sequences included): the first bytes choose the box (width,
// height, letter or word wrap, vertical writing, alignment, line size, letter limit), the rest is the
// text, decoded as a script line is and pushed into a text box of a play, then shown letter by letter and
// drawn for a few frames.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/Games.h"
#include "FuzzGame.h"
#include "services/NovelState.h"
#include "entities/Textbox.h"
#include "platform/Utf8.h"
#include "script/Parser.h"
#include "services/Game.h"

extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The window and the first play start before the first input, outside the time an input may take.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::startPlay(L"fuzz.txt", L"wait\n");
    return 0;
}

namespace {

const wchar_t* kScript = L"textbox fz 10 10 1 300 200 DejaVuSans.ttf 18\nuseTextbox fz\nwait\n";

std::shared_ptr<qle::NTextbox> box() {
    return std::dynamic_pointer_cast<qle::NTextbox>(qle::currentGame().Entities().find(L"fz"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || !qlfuzz::startPlay(L"fuzz.txt", kScript)) return 0;
    const auto textbox = box();
    if (!textbox) return 0;
    qle::sTextbox& s = textbox->getCurrentTextState();
    const uint8_t flags = data[0];
    s.wordWrap = flags & 1;
    s.textVertical = flags & 2;
    s.textAlignment = (flags >> 2) % 3;
    // Sizes from tiny to the 32-bit extremes, as script numbers can give them.
    const int32_t sizes[] = {0, 1, 7, 40, 300, 2000, INT32_MAX, INT32_MIN, -1, -300};
    s.width = sizes[data[1] % 10];
    s.height = sizes[data[2] % 10];
    s.textLineSize = data[3] % 4 == 0 ? sizes[data[4] % 10] : -1;
    s.maxChars = data[5] % 3 == 0 ? data[5] : -1;
    s.setCharacterSize(4u + data[6] % 60u);
    const std::wstring text =
        qle::platform::fromUtf8(std::string(reinterpret_cast<const char*>(data) + 8, size - 8));
    const int line = qle::currentGame().MainParser() ? qle::currentGame().MainParser()->readlineno : 0;
    textbox->pushNewText(text, line, !(data[7] & 1));
    if (data[7] & 2) textbox->pushNewText(text.substr(0, text.size() / 2), line, false);
    qlfuzz::playFrames(6);
    qlfuzz::trimLog();
    return 0;
}
