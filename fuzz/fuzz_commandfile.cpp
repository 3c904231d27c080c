// The command file (Config/commands.xml): renamed commands, display strings and keyword words, read into
// a vocabulary that then indexes bookmarks and dispatches a few lines (the renames and keywords in use).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "host/Games.h"
#include "FuzzGame.h"
#include "host/Wiring.h"
#include "script/NParser.h"
#include "script/NovelCommands.h"
#include "services/Game.h"

namespace {
const wchar_t* kLines = L"bookmark top\nvar x = 1\nvar *seen += 1\nif x == 1 here after\nbookmark after\n"
                        L"var y = x + 2\njump end\nvar z = 3\nbookmark end\n";
}

// The novel state loads the system entities' textures (the wait icon Config.xml names): SFML needs a
// display for them.
extern "C" bool qlfuzzNeedsDisplay() {
    return true;
}

// The graphics driver starts before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qlfuzz::gameDir();
    qlfuzz::warmUpGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qlfuzz::gameDir();
    qle::wireEngine();
    qlfuzz::writeGameFile("Config/commands.xml", qlfuzz::bytes(data, size));
    qle::currentGame().SetParserStack(
        std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", kLines));
    qle::startNovelState(true);
    qle::currentGame().SysVars()->loggingEnabled = true;
    if (auto parser = qle::currentGame().CurParser()) parser->ReadScript(-1);
    qle::currentGame().ClearNovelStates();
    qle::currentGame().SetParserStack(nullptr);
    qle::currentGame().pNCommands.reset();
    qlfuzz::trimLog();
    return 0;
}
