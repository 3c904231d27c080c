/*
 * Sets up text box tests on the entity test engine. TextEngine prepares the game folder with fonts
 * and a command file that names the option words, creates boxes by running the textbox command as
 * a script would, and finds them again by entity name. litArea and wholeScene read a rendered
 * frame back as the bounding rectangle of lit pixels, so tests can compare drawn text with
 * expected positions.
 */
#pragma once
// Text box tests: the entity test engine plus fonts copied into the game's Fonts/ folder and a command file
// that names the text option words.
#include <algorithm>

#include "host/Games.h"
#include "EntityTestSupport.h"
#include "commands/CmdHandlers.h"
#include "entities/Backlog.h"
#include "entities/Textbox.h"
#include "resources/ResourcePool.h"

namespace texttest {

// Fixed system font paths; the constructor copies the Latin one unconditionally, but the Japanese
// one only when it exists.
inline const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kJapaneseFont = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

inline const char* kTextCommandFile = R"(<?xml version="1.0" encoding="utf-8"?>
<ScriptStrings>
  <DisplayStrings />
  <Commands />
  <Keywords>
    <Types>
      <type name="all" custom="all" /><type name="cg" custom="cg" /><type name="textbox" custom="textbox" />
    </Types>
    <CmdOptions>
      <option name="noCamera" custom="noCam" /><option name="vertical" custom="tate" />
      <option name="left" custom="left" /><option name="right" custom="right" />
      <option name="middle" custom="middle" />
    </CmdOptions>
  </Keywords>
</ScriptStrings>
)";

class TextEngine : public enttest::TestEngine {
public:
    explicit TextEngine(bool gameMode) : enttest::TestEngine(gameMode) {
        qltest::fs::create_directories(dir() / "Fonts");
        qltest::fs::copy_file(kLatinFont, dir() / "Fonts/latin.ttf");
        // When the Japanese font is absent, jp.ttf is missing, so tests that use it check
        // kJapaneseFont first and skip.
        if (qltest::fs::exists(kJapaneseFont)) qltest::fs::copy_file(kJapaneseFont, dir() / "Fonts/jp.ttf");
        qltest::writeFile(dir() / "Config/commands.xml", kTextCommandFile);
        qle::currentGame().pNCommands = std::make_unique<qle::NovelCommands>();
    }

    // textbox name x y layer width height font size
    std::shared_ptr<qle::NTextbox> box(const std::wstring& name, int x, int y, int width, int height,
                                       const std::wstring& font = L"latin.ttf", int size = 20) {
        // The arguments follow the order in the comment above, with the layer always "1".
        qle::CmdHandlers::ExecuteTextarea(qle::currentGame(),
                                          {L"textbox", name, std::to_wstring(x), std::to_wstring(y), L"1",
                                           std::to_wstring(width), std::to_wstring(height), font,
                                           std::to_wstring(size)});
        // Returns nullptr when no entity of that name exists; a found entity is cast to NTextbox
        // without a type check.
        auto e = enttest::named(name);
        return e ? std::static_pointer_cast<qle::NTextbox>(e) : nullptr;
    }
    std::wstring shown(const std::wstring& name) {
        auto e = enttest::named(name);
        return e ? static_cast<qle::NTextbox&>(*e).getCurrentTextState().getString().toWideString()
                 : L"<none>";
    }
};

// The smallest rectangle holding every pixel brighter than the background (black); empty when none.
inline sf::IntRect litArea(const sf::Image& image, sf::IntRect within) {
    // left and top start past the far edges, and right and bottom at -1, so the first lit pixel
    // sets all four; right still at -1 means nothing was lit.
    int left = within.left + within.width, top = within.top + within.height, right = -1, bottom = -1;
    for (int y = within.top; y < within.top + within.height; ++y)
        for (int x = within.left; x < within.left + within.width; ++x) {
            const sf::Color c = image.getPixel(unsigned(x), unsigned(y));
            // A pixel is lit when r+g+b reaches 120: (50,40,29) sums to 119 and is skipped.
            if (c.r + c.g + c.b < 120) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return {};
    // Bounds are inclusive: lit pixels at x=20 and x=29 give left 20 and width 10.
    return {left, top, right - left + 1, bottom - top + 1};
}

inline sf::IntRect wholeScene() {
    return {0, 0, int(enttest::TestEngine::W), int(enttest::TestEngine::H)};
}

} // namespace texttest
