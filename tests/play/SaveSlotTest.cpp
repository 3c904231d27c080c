// Save slots on a real window: a round trip brings the scene and the variables back and writes the same
// document again; a broken slot is refused and leaves the running game as it was.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <pugixml.hpp>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/Games.h"
#include "../services/GameFixture.h"
#include "StderrCapture.h"
#include "commands/CmdHandlers.h"
#include "entities/Backlog.h"
#include "entities/Button.h"
#include "entities/EntityRegistry.h"
#include "entities/Textbox.h"
#include "play/SaveSlots.h"
#include "resources/ResourcePool.h"
#include "support/DebugLog.h"
#include "play/SlotText.h"
#include "script/NParser.h"
#include "services/Game.h"
#include "support/NHelper.h"

namespace {

// The scene every SaveSlot test starts from: a horizontally inverted image "hero", a text box
// "box" with shadow, line size, middle alignment, skin and wait icon, a label "label", a button
// "go" with a caption, and the variable score set to 7. RoundTrip looks for these exact looks in
// the saved document. The SlotLook and BrokenSlot cases change this scene or its saved document.
// kScript has 15 lines, so BrokenSlot's readlineno of 400 lies past its end.
const char* const kScript = "cg hero red.png 40 30 2\n"
                            "inverse hero left.right\n"
                            "textbox box 10 100 6 200 80 DejaVuSans.ttf 16\n"
                            "text label 300 10 6 DejaVuSans.ttf 12 'Chapter one'\n"
                            "textShadow box 2 10 20 30\n"
                            "textLineSize box 30\n"
                            "textAlignment box middle\n"
                            "textboxSkin box red.png 5 6\n"
                            "textWaitIcon box red.png\n"
                            "useTextbox box\n"
                            "button go red.png 100 10 8 jump nowhere\n"
                            "btnText go DejaVuSans.ttf 14 \"Go on\n"
                            "var score = 7\n"
                            "\"first line\\\n"
                            "\"second line\\\n";

// Each test gets its own game folder, started from kScript with the fixture's config. SlotLook and
// BrokenSlot inherit it, so every parameterised case starts from the same scene.
class SaveSlot : public ::testing::Test {
protected:
    // The picture, the fonts, the script and the command file are all written before game.start(),
    // because the script's first lines refer to them.
    void SetUp() override {
        sf::Image red;
        red.create(16, 16, sf::Color::Red);
        qltest::fs::create_directories(game.dir() / "Images");
        ASSERT_TRUE(red.saveToFile((game.dir() / "Images/red.png").string()));
        qltest::fs::create_directories(game.dir() / "Fonts");
        // DejaVuSansMono is copied only for the Font case of SlotLook, which switches box to it.
        for (const char* font : {"DejaVuSans.ttf", "DejaVuSansMono.ttf"})
            qltest::fs::copy_file(std::string("/usr/share/fonts/truetype/dejavu/") + font,
                                  game.dir() / "Fonts" / font);
        qltest::writeFile(game.dir() / "Scripts/start.txt", kScript);
        // Declares the options left.right, middle and vertical that the script lines use: inverse
        // hero left.right, textAlignment box middle, and textDir box vertical in the Vertical
        // case. The fixture's config names this file as its CommandFile.
        qltest::writeFile(
            game.dir() / "Config/commands.xml",
            "<?xml version=\"1.0\"?>\n<ScriptStrings><Keywords><CmdOptions><option "
            "name=\"left.right\" custom=\"left.right\" /><option name=\"middle\" custom=\"middle\" "
            "/><option name=\"vertical\" custom=\"vertical\" /></CmdOptions></Keywords></ScriptStrings>\n");
        game.start();
        // Five frames let the script's lines take effect before any test saves or inspects the
        // scene.
        for (int i = 0; i < 5; ++i)
            UpdateRenderWindow();
        // Every helper below and every test dereferences SysVars() without checking, so a missing
        // one stops the test here.
        ASSERT_TRUE(qle::currentGame().SysVars());
    }
    // Reads a variable of the running game by name. After a load it reads the loaded values,
    // because it asks currentGame() each time.
    std::wstring var(const wchar_t* name) { return qle::currentGame().SysVars()->variables[name]; }
    // Reads slot n's document from disk as text; for example, slot(7) reads
    // SaveData/saveslot7.xml.
    std::string slot(int n) {
        return qltest::readFile(game.dir() / ("SaveData/saveslot" + std::to_string(n) + ".xml"));
    }
    // Removes the saveDate attribute and its value, the one part that differs between two saves of
    // the same state. Both documents lose it the same way, so the whitespace left behind does not
    // affect the comparison.
    static std::string withoutDate(const std::string& xml) {
        return std::regex_replace(xml, std::regex("saveDate=\"[^\"]*\""), "");
    }

    // The fixture is a member, so it is built before SetUp runs and game.dir() already exists
    // there.
    qltest::GameFixture game{"MsgboxScript=\"\" CommandFile=\"commands.xml\""};
};

TEST_F(SaveSlot, RoundTripRestoresTheGameAndWritesTheSameDocument) {
    // The slot is written as a pair: the document (.xml) and a screenshot (.png) beside it.
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    EXPECT_TRUE(qltest::fs::exists(game.dir() / "SaveData/saveslot1.png"));
    // Read after the save, so it is the line the slot recorded; the load must put MainParser back
    // on it.
    const int savedLine = qle::currentGame().MainParser()->readlineno;
    // Yields the caption's position on the go button, or (-1,-1) when the button, its state or its
    // label is missing. A lost caption then shows as a mismatch instead of a null dereference.
    const auto captionAt = [] {
        const qle::ButtonPtr go = qle::getButtonWithName(qle::currentGame(), L"go");
        return go && go->currentState() && go->currentState()->label
                   ? go->currentState()->label->getCurrentTextState().getPosition()
                   : sf::Vector2f(-1, -1);
    };
    const sf::Vector2f caption = captionAt();

    // Three changes made after the save: the score, hero's visibility and a custom cursor. The
    // load must undo each one.
    qle::currentGame().SysVars()->variables[L"score"] = L"99";
    qle::getEntityWithName(qle::currentGame(), L"hero", false)->setHidden(true);
    qle::currentGame().CurParser()->RunTriggeredLine(L"mouseCursor red.png");
    ASSERT_FALSE(qle::currentGame().SysVars()->mouseCursorImage.current().empty());
    // The slot was written while no cursor image was set, so loading it has to clear the one set
    // just above.
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    EXPECT_TRUE(qle::currentGame().SysVars()->mouseCursorImage.current().empty())
        << "the slot had the system cursor";
    EXPECT_EQ(var(L"score"), L"7");
    const qle::EntityPtr hero = qle::getEntityWithName(qle::currentGame(), L"hero", false);
    ASSERT_TRUE(hero);
    EXPECT_FALSE(hero->isHidden());
    EXPECT_EQ(qle::currentGame().MainParser()->readlineno, savedLine);
    EXPECT_EQ(captionAt(), caption) << "the caption is not on its button";

    // Writing a second slot from the loaded game and comparing the two documents shows that the
    // load restored everything the first save wrote. Anything dropped on the way would appear as a
    // difference.
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot2"));
    EXPECT_EQ(withoutDate(slot(1)), withoutDate(slot(2)));
    // The looks the script gave, so the comparison above covers their coming back.
    for (const char* look :
         {"invertedHor=\"true\"",
          "textShadow=\"2\" textShadow:r=\"10\" textShadow:g=\"20\" textShadow:b=\"30\"",
          "textLineSize=\"30\" textAlignment=\"2\"",
          "skinFilename=\"red.png\" skin_xPos=\"5\" skin_yPos=\"6\"", "waitIconFilename=\"red.png\"",
          "btnText=\"Go on\" btnTextFont=\"DejaVuSans.ttf\" btnTextFontSize=", "text=\"Chapter one\""})
        EXPECT_NE(slot(2).find(look), std::string::npos) << look << "\n" << slot(2);
}

// Buttons whose click is built in (window mode, message-box answer, skip, voice replay, open) come back from
// a slot with their action: a slot once kept only their looks, and such a button did nothing after a load.
TEST_F(SaveSlot, BuiltInButtonActionsComeBackWithTheSlot) {
    // Each case gives a button name, the action text after the button's picture and position, and
    // the trigger type the loaded button must carry.
    const struct {
        const wchar_t* name;
        const wchar_t* action;
        uint8_t trigger;
    } cases[] = {{L"mode", L"screen 2", qle::TRIGGER_SCREEN},
                 {L"yes", L"msgvar yes", qle::TRIGGER_MSGVAR},
                 {L"no", L"msgvar no", qle::TRIGGER_MSGVAR},
                 {L"skip", L"textSkip 1", qle::TRIGGER_TEXTSKIP},
                 {L"again", L"voiceReplay", qle::TRIGGER_VOICEREPLAY},
                 {L"site", L"open www.example.org", qle::TRIGGER_OPEN}};
    // Builds each button with a line such as "button mode red.png 10 10 8 screen 2".
    for (const auto& c : cases)
        qle::currentGame().CurParser()->RunTriggeredLine(std::wstring(L"button ") + c.name +
                                                         L" red.png 10 10 8 " + c.action);
    // Saves and loads at once, so the checks below see only buttons rebuilt from slot 5.
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot5"));
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot5"));
    for (const auto& c : cases) {
        // Labels any failure inside the loop with the case's action text.
        SCOPED_TRACE(qle::NHelper::ws2s(c.action));
        const qle::ButtonPtr b = qle::getButtonWithName(qle::currentGame(), c.name);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->triggerType, c.trigger);
    }
    EXPECT_EQ(qle::getButtonWithName(qle::currentGame(), L"mode")->windowModeValue, 2);
    EXPECT_TRUE(qle::getButtonWithName(qle::currentGame(), L"yes")->msgvarYes);
    EXPECT_FALSE(qle::getButtonWithName(qle::currentGame(), L"no")->msgvarYes);
    EXPECT_EQ(qle::getButtonWithName(qle::currentGame(), L"skip")->textSkipValue, 1);
    EXPECT_EQ(qle::getButtonWithName(qle::currentGame(), L"site")->openTarget, L"www.example.org");
}

// An image's shader effect comes back with the slot, laid out as a shaderEffect line by its declaration.
TEST_F(SaveSlot, ShaderEffectComesBackWithTheSlot) {
    // Without shader support, shaderEffect cannot attach anything to compare.
    if (!sf::Shader::isAvailable()) GTEST_SKIP() << "no shaders on this display";
    // A pass-through fragment shader, placed where the following shaderEffect line finds it by the
    // name grey.frag.
    qltest::writeFile(game.dir() / "Shaders/grey.frag",
                      "uniform sampler2D texture;\n"
                      "void main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy); }\n");
    qle::currentGame().CurParser()->RunTriggeredLine(L"shaderEffect hero grey.frag 300");
    const auto shaderOfHero = [] {
        const qle::EntityPtr hero = qle::getEntityWithName(qle::currentGame(), L"hero", false);
        const qle::ShaderEffect* effect = hero ? hero->currentShaderEffect() : nullptr;
        return effect ? effect->name : std::wstring(L"<none>");
    };
    ASSERT_EQ(shaderOfHero(), L"grey.frag");
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot6"));
    // Removes the effect between the save and the load, so the effect seen after the load can only
    // come from slot 6.
    qle::currentGame().CurParser()->RunTriggeredLine(L"shaderEffect hero none");
    ASSERT_NE(shaderOfHero(), L"grey.frag");
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot6"));
    EXPECT_EQ(shaderOfHero(), L"grey.frag");
}

// A looping tween of a line naming several targets comes back with the slot on each target, once, with the
// values it had: each target's tween keeps its own line, naming that target alone (the whole line copied
// into every target's tween and slot entry cost gigabytes for ten thousand names, and loading ran it for
// every target again, giving each target a tween per target).
TEST_F(SaveSlot, LoopingTweensOfAMultiTargetLineComeBackOncePerTarget) {
    // Used only before the load further down. A later test notes that a load makes new parsers, so
    // this reference is not used after loadSaveData.
    qle::Parser& parser = *qle::currentGame().CurParser();
    const std::vector<std::wstring> names{L"ta", L"tb", L"tc"};
    // Places three images on layer 3, 10 pixels apart: i=1 gives "cg tb red.png 10 0 3".
    for (size_t i = 0; i < names.size(); ++i)
        parser.RunTriggeredLine(L"cg " + names[i] + L" red.png " + std::to_wstring(10 * i) + L" 0 3");
    // One loop line names all three targets; the test checks that each target ends up with exactly
    // one looping tween of its own.
    parser.RunTriggeredLine(L"loop 2 move ta, tb, tc 200 100 1000");
    // The frames give the loop time to set up its tweens before they are counted.
    for (int i = 0; i < 3; ++i)
        UpdateRenderWindow();
    // Collects the tweens of the named entity whose loopMode is above 0. The result is empty when
    // the entity is missing.
    const auto loopsOf = [](const std::wstring& name) {
        std::vector<qle::Tween> out;
        const qle::EntityPtr e = qle::getEntityWithName(qle::currentGame(), name, false);
        if (e)
            for (const auto& entry : e->tweens.map())
                if (entry.second.loopMode > 0) out.push_back(entry.second);
        return out;
    };
    // Records each target's initial values, in the order of names, for comparison after the load.
    std::vector<std::vector<float>> before;
    for (const std::wstring& name : names) {
        const std::vector<qle::Tween> loops = loopsOf(name);
        ASSERT_EQ(loops.size(), 1u);
        before.push_back(loops[0].getInitVals(true));
    }
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot7"));
    const std::string xml = slot(7);
    // Each target's entry must carry the command narrowed to that target alone, with the rest of
    // the line unchanged.
    for (const char* cmd : {"cmd=\"loop 2 move ta 200 100 1000\"", "cmd=\"loop 2 move tb 200 100 1000\"",
                            "cmd=\"loop 2 move tc 200 100 1000\""})
        EXPECT_NE(xml.find(cmd), std::string::npos) << cmd << "\n" << xml;
    EXPECT_EQ(xml.find("ta, tb"), std::string::npos) << "the whole list is kept for a target";

    // Ending all three loops before the load means any looping tween found afterwards was rebuilt
    // from the slot.
    parser.RunTriggeredLine(L"loopEnd ta tb tc");
    ASSERT_TRUE(loopsOf(L"ta").empty());
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot7"));
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(qle::NHelper::ws2s(names[i]));
        const std::vector<qle::Tween> loops = loopsOf(names[i]);
        // Running the whole line once for each target would give every target three tweens here
        // instead of one.
        ASSERT_EQ(loops.size(), 1u) << "one looping tween per target";
        EXPECT_EQ(loops[0].tweenType, qle::TWEEN_MOVE);
        EXPECT_EQ(loops[0].loopMode, 2);
        EXPECT_EQ(loops[0].getInitVals(true), before[i]);
    }
}

// The backlog goes into the slot: a loaded game can read back what was said before, with its voices, and
// new lines go on into the backlog's box (older slots without these elements load with an empty backlog).
TEST_F(SaveSlot, BacklogLinesVoicesAndBoxComeBackWithTheSlot) {
    qle::Parser& parser = *qle::currentGame().CurParser();
    // Creates the text box "log" and makes it the backlog's box. useTextbox then sends spoken text
    // back to "box".
    parser.RunTriggeredLine(L"textbox log 10 10 6 200 100 DejaVuSans.ttf 12");
    parser.RunTriggeredLine(L"backlogConfig log red.png 220 10 80");
    parser.RunTriggeredLine(L"useTextbox box");
    // The pointer is fetched again after the load, because the test does not assume the backlog
    // object survives a load.
    qle::NBacklog* backlog = qle::backlogEntity(qle::currentGame());
    ASSERT_TRUE(backlog);
    parser.RunTriggeredLine(L"\"Before the festival.");
    backlog->addVoice(L"m001.ogg");
    parser.RunTriggeredLine(L"\"Mina: see you there!");
    const std::vector<std::wstring> lines = backlog->lines();
    ASSERT_GE(lines.size(), 3u);
    // Copies of the lines and voices are taken before clear() empties the backlog, so the
    // comparisons after the load have something to match.
    const std::map<int32_t, std::wstring> voices = backlog->voices;
    ASSERT_EQ(voices.size(), 1u);
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot3"));

    backlog->clear();
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot3"));
    backlog = qle::backlogEntity(qle::currentGame());
    EXPECT_EQ(backlog->lines(), lines);
    EXPECT_EQ(backlog->voices, voices);
    // The slider must exist again after the load, not just the lines.
    EXPECT_TRUE(backlog->scrollbar) << "the slider ball comes back";
    const qle::EntityPtr box = qle::getEntityWithName(qle::currentGame(), L"log", false);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getNType(), qle::NTYPE_BACKLOG_TEXTBOX);
    // A second save compared with the first shows the backlog part of the slot is written back
    // exactly as it was read.
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot4"));
    EXPECT_EQ(withoutDate(slot(3)), withoutDate(slot(4)));

    // The log is flushed before its size is taken. The later search starts at that offset, so only
    // messages written after the load can match.
    qle::DebugLog::flush();
    const size_t before = qltest::readFile(game.dir() / "debug.txt").size();
    qle::currentGame().CurParser()->RunTriggeredLine(L"\"After loading.");
    EXPECT_EQ(backlog->lines().back(), L"After loading.");
    qle::DebugLog::flush();
    EXPECT_EQ(qltest::readFile(game.dir() / "debug.txt").find("backlog textarea not assigned", before),
              std::string::npos);
}

// The declared characters, the one speaking and the name frame come back with the slot; a slot written
// before characters existed (no Characters element) leaves the game's as they are.
TEST_F(SaveSlot, CharactersAndTheSpeakerComeBackWithTheSlot) {
    qle::Parser& parser = *qle::currentGame().CurParser();
    // Declares Mina with a display name, a colour, a voice prefix and a language, all checked
    // after the load.
    parser.RunTriggeredLine(L"character Mina 'Mina Sato' colour=#FFC0C0 voice=mina_ language=ja");
    parser.RunTriggeredLine(L"nameFrame hero");
    // A line spoken by Mina makes her the speaker that the slot must record.
    parser.RunTriggeredLine(L"Mina \"Morning!");
    // This reference is used only before the load; afterwards the test reads characters through
    // currentGame() again.
    qle::Characters& characters = qle::currentGame().SysVars()->characters;
    ASSERT_EQ(characters.speaker, L"Mina");
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    EXPECT_NE(slot(1).find("<Characters speaker=\"Mina\" nameFrame=\"hero\">"), std::string::npos) << slot(1);

    // Changes made after the save: a new character Ren, a narration line, and an emptied
    // nameFrame. The load must undo all three.
    parser.RunTriggeredLine(L"character Ren 'Ren'");
    parser.RunTriggeredLine(L"\"Narration.");
    characters.nameFrame.clear();
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    const qle::Characters& loaded = qle::currentGame().SysVars()->characters;
    EXPECT_EQ(loaded.speaker, L"Mina");
    EXPECT_EQ(loaded.nameFrame, L"hero");
    EXPECT_FALSE(loaded.find(L"Ren")) << "declared after the save";
    const qle::Character* mina = loaded.find(L"Mina");
    ASSERT_TRUE(mina);
    EXPECT_EQ(mina->name, L"Mina Sato");
    // The declared colour #FFC0C0 splits into the bytes FF, C0 and C0, which are 255, 192 and 192.
    EXPECT_EQ(mina->colour, sf::Color(255, 192, 192));
    EXPECT_EQ(mina->voicePrefix, L"mina_");
    EXPECT_EQ(mina->language, "ja");
    EXPECT_EQ(var(L"backlogName"), L"Mina Sato");
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot2"));
    EXPECT_EQ(withoutDate(slot(1)), withoutDate(slot(2)));

    // Removes the whole Characters element, across lines, to imitate a slot written without one.
    const std::string older =
        std::regex_replace(slot(1), std::regex("<Characters[\\s\\S]*</Characters>"), "");
    // Makes sure the pattern matched, so slot 3 really lacks the element.
    ASSERT_NE(older, slot(1));
    qltest::writeFile(game.dir() / "SaveData/saveslot3.xml", older);
    // The load made new parsers: the line runs in the current one.
    qle::currentGame().CurParser()->RunTriggeredLine(L"character Ren 'Ren'");
    // Ren was declared in the current parser just before, so a slot without Characters has to
    // leave that declaration in place.
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot3"));
    EXPECT_TRUE(qle::currentGame().SysVars()->characters.find(L"Ren")) << "an older slot leaves them";
}

// A script patched after the save (lines inserted above the saved line): a slot resumes on the line with the
// same text and says where it moved; a slot written before lines were anchored keeps its line number,
// silently.
TEST_F(SaveSlot, SlotResumesOnTheSameLineTextAfterLinesWereInsertedAbove) {
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    const int savedLine = qle::currentGame().MainParser()->readlineno;
    // readlineno counts from 1, so before[savedLine - 1] is the text of the saved line. The two
    // bounds checks below keep that index in range.
    const std::vector<std::wstring> before = qle::play::splitScriptLines(qle::NHelper::s2ws(kScript));
    ASSERT_GE(savedLine, 1);
    ASSERT_LE(savedLine, static_cast<int>(before.size()));
    // Removes the attributes that anchor the line (bookmark, bookmarkOffset, lineHash) to make the
    // document of a slot written before anchoring.
    const std::string old =
        std::regex_replace(slot(1), std::regex(" (bookmark|bookmarkOffset|lineHash)=\"[^\"]*\""), "");
    ASSERT_NE(old, slot(1));
    qltest::writeFile(game.dir() / "SaveData/saveslot2.xml", old);
    qltest::writeFile(game.dir() / "Scripts/start.txt", std::string("var pad = 1\nvar pad = 2\n") + kScript);
    const std::vector<std::wstring> after =
        qle::play::splitScriptLines(qle::NHelper::s2ws(qltest::readFile(game.dir() / "Scripts/start.txt")));

    // Flushes first, so the whole log written so far is on disk before it is read.
    const auto logText = [&] {
        qle::DebugLog::flush();
        return qltest::readFile(game.dir() / "debug.txt");
    };
    const std::string warning = "WARNING: (Services::loadSaveData)";
    {
        ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
        const int line = qle::currentGame().MainParser()->readlineno;
        // Two lines were inserted above the saved one, so the anchored slot has to resume two
        // lines further down.
        EXPECT_EQ(line, savedLine + 2);
        ASSERT_GE(line, 1);
        ASSERT_LE(line, static_cast<int>(after.size()));
        // Whatever the number, the text at the resumed line must equal the text that was saved.
        EXPECT_EQ(after[static_cast<size_t>(line - 1)], before[static_cast<size_t>(savedLine - 1)]);
        EXPECT_NE(logText().find(warning + " start.txt was edited: the saved line " +
                                 std::to_string(savedLine) + " now stands at line " + std::to_string(line)),
                  std::string::npos);
    }
    // Counts every occurrence of the warning prefix in the whole log. The search resumes one
    // character past each match, so every warning is counted once.
    const auto warnings = [&] {
        const std::string text = logText();
        size_t n = 0;
        for (size_t at = text.find(warning); at != std::string::npos; at = text.find(warning, at + 1))
            ++n;
        return n;
    };
    {
        // The count includes the warning from the first load, so only a new warning raised by slot
        // 2 would change it.
        const size_t warnedBefore = warnings();
        ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot2"));
        // The unanchored slot keeps its raw line number even though the script moved under it.
        EXPECT_EQ(qle::currentGame().MainParser()->readlineno, savedLine);
        EXPECT_EQ(warnings(), warnedBefore) << "an old slot loads at its line number without a warning";
    }
}

TEST_F(SaveSlot, QuickSaveAndQuickLoadCommandsUseTheQuickSlot) {
    qle::currentGame().CurParser()->RunTriggeredLine(L"quickSave");
    qle::play::finishSaving(); // the game's saves write their files in the background
    // Quick saves go to their own slot pair, named saveslot-quick.
    EXPECT_TRUE(qltest::fs::exists(game.dir() / "SaveData/saveslot-quick.xml"));
    EXPECT_TRUE(qltest::fs::exists(game.dir() / "SaveData/saveslot-quick.png"));
    qle::currentGame().SysVars()->variables[L"score"] = L"99";
    qle::currentGame().CurParser()->RunTriggeredLine(L"quickLoad");
    EXPECT_EQ(var(L"score"), L"7");
}

// The game's saves encode and write in the background; whatever comes at once after one (a load, closing the
// engine) finds its files whole.
TEST_F(SaveSlot, LoadOrCloseRightAfterAGameSaveFindsTheWholeSlot) {
    // The score changes while the save may still be writing, so a load that returns 7 proves it
    // waited and read the new slot.
    ASSERT_TRUE(qle::play::saveSaveDataInBackground(qle::currentGame(), L"SaveData/saveslot1"));
    qle::currentGame().SysVars()->variables[L"score"] = L"99";
    EXPECT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"))
        << "the load did not wait for the new slot";
    EXPECT_EQ(var(L"score"), L"7");

    ASSERT_TRUE(qle::play::saveSaveDataInBackground(qle::currentGame(), L"SaveData/saveslot3"));
    // The window is closed straight after the background save, and both files must still parse
    // afterwards.
    DestroyRenderWindow();
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((game.dir() / "SaveData/saveslot3.xml").c_str()));
    sf::Image shot;
    EXPECT_TRUE(shot.loadFromFile((game.dir() / "SaveData/saveslot3.png").string()));
}

// A save whose files cannot be written (SaveData is a plain file) says so as an ERROR and leaves the save
// button without a screenshot: it shows what the slot holds, which is nothing.
TEST_F(SaveSlot, SaveButtonWhoseFilesFailClaimsNoScreenshot) {
    // A plain file named SaveData takes the place of the folder, so the slot's files cannot be
    // written.
    qltest::writeFile(game.dir() / "SaveData", "not a folder");
    // Sets the slot page variables before the sysButton line, in the same order as the script in
    // SaveMenuTest.
    qle::currentGame().CurParser()->RunTriggeredLine(L"var vn_slotsPerPage = 3");
    qle::currentGame().CurParser()->RunTriggeredLine(L"var vn_slotPageMax = 1");
    qle::currentGame().CurParser()->RunTriggeredLine(L"sysButton slot red.png 200 10 9 saveslot 1");
    const qle::ButtonPtr button = qle::getButtonWithName(qle::currentGame(), L"slot");
    ASSERT_TRUE(button);
    // Capture starts before the click, so the error reported by the background save is caught.
    qltest::StderrCapture err;
    ASSERT_TRUE(button->leftClick());
    // Frames before finishSaving let the click's save begin. Frames after it let the failed
    // outcome reach the button.
    for (int i = 0; i < 3; ++i)
        UpdateRenderWindow();
    qle::play::finishSaving();
    for (int i = 0; i < 3; ++i)
        UpdateRenderWindow();
    // A failed save must leave the button marked as an unused slot.
    EXPECT_FALSE(button->slotUsed);
    EXPECT_NE(err.text().find("[Saving] ERROR: your progress could not be saved"), std::string::npos)
        << err.text();
}

// Everything a script can give a text box, a label, the backlog's box or a button comes back with a slot
// (and so with a rolled-back page, which is kept as one): a property the slot forgot shows as a difference
// between the look before the save and after the load.
std::string lookOf(const qle::EntityPtr& e) {
    // Writes every look property into one string, so a forgotten property shows up as a single
    // readable difference between two strings.
    std::ostringstream out;
    // A null entity prints "missing", so a lost entity fails the comparison instead of crashing.
    if (!e) return "missing";
    // Prints one text state: position, font, size, colour, speed, style, shadow, wrapping,
    // direction, line size, alignment, letter limit, box size, skin, wait icon and text. A skin
    // red.png at 3,4 prints as "red.png@3,4", and a missing skin or icon as "-".
    const auto text = [&out](qle::sTextbox& s) {
        const sf::Color c = s.getFillColor();
        out << "at " << s.getPosition().x << "," << s.getPosition().y << " font "
            << (s.font ? qle::NHelper::ws2s(s.font->name) : "-") << " size " << s.getCharacterSize()
            << " colour " << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << " speed "
            << s.textSpeed << " style " << s.getStyle() << " shadow " << s.textShadow << ":"
            << int(s.shadowColour.r) << "," << int(s.shadowColour.g) << "," << int(s.shadowColour.b)
            << " wrap " << s.wordWrap << " vertical " << s.textVertical << " lineSize " << s.textLineSize
            << " align " << s.textAlignment << " maxChars " << s.maxChars << " box " << s.width << "x"
            << s.height << " skin "
            << (s.skin ? qle::NHelper::ws2s(s.skin->getImageFileName()) + "@" +
                             std::to_string(int(s.skin->getPosition().x)) + "," +
                             std::to_string(int(s.skin->getPosition().y))
                       : "-")
            << " icon " << (s.waitIcon ? qle::NHelper::ws2s(s.waitIcon->getImageFileName()) : "-")
            << " text '" << qle::NHelper::ws2s(s.getString().toWideString()) << "'";
    };
    // The static_cast relies on getNType(): only the two text-box types are treated as NTextbox.
    if (e->getNType() == qle::NTYPE_TEXTBOX || e->getNType() == qle::NTYPE_BACKLOG_TEXTBOX)
        text(static_cast<qle::NTextbox&>(*e).getCurrentTextState());
    // Buttons print their touch and not-touch lines, and their caption when a label exists.
    if (e->getNType() == qle::NTYPE_BUTTON || e->getNType() == qle::NTYPE_SYSBUTTON) {
        qle::sButton* b = static_cast<qle::NButton&>(*e).currentState();
        if (!b) return "no state";
        out << "touch '" << qle::NHelper::ws2s(b->onTouch) << "' notTouch '"
            << qle::NHelper::ws2s(b->onNotTouch) << "' caption ";
        if (b->label) text(b->label->getCurrentTextState());
    }
    // Any other entity type leaves the stream empty, so only the kinds handled above are compared
    // in detail.
    return out.str();
}

// One SlotLook case: its test name, the entity whose look is compared, and the script lines that
// set the look.
struct Look {
    const char* name;
    const char* entity;
    const char* lines; // run after the scene of kScript stands
};

// Inherits SaveSlot, so each case starts from the kScript scene.
class SlotLook : public SaveSlot, public ::testing::WithParamInterface<Look> {};

TEST_P(SlotLook, ComesBackWithTheSlot) {
    // The lines run one at a time. An empty string runs nothing, so the ShadowAlignmentSkinIcon
    // case checks only the looks kScript itself gave.
    std::wistringstream lines(qle::NHelper::s2ws(GetParam().lines));
    for (std::wstring line; std::getline(lines, line);)
        qle::currentGame().CurParser()->RunTriggeredLine(line);
    const std::wstring name = qle::NHelper::s2ws(GetParam().entity);
    // The look is captured after the case's lines ran and before the save.
    const std::string before = lookOf(qle::getEntityWithName(qle::currentGame(), name, false));
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    qle::currentGame().CurParser()->RunTriggeredLine(L"clear");
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    // The slot document is printed on failure, to show what was written.
    EXPECT_EQ(lookOf(qle::getEntityWithName(qle::currentGame(), name, false)), before) << slot(1);
}

// The name generator uses Look::name, so cases appear as, for example,
// Cases/SlotLook.ComesBackWithTheSlot/WordWrap. The BacklogBox case creates its own "log" box,
// since kScript has none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlotLook,
    ::testing::Values(
        Look{"WordWrap", "box", "textWordWrap box true"}, Look{"Speed", "box", "textSpeed box 37"},
        Look{"Colour", "box", "textColour box 10 20 30"}, Look{"Bold", "box", "textBold box true"},
        Look{"Font", "box", "textFont box DejaVuSansMono.ttf"}, Look{"Size", "box", "textSize box 23"},
        Look{"Vertical", "box", "textDir box vertical"}, Look{"ShadowAlignmentSkinIcon", "box", ""},
        Look{"LabelLetterLimit", "short", "text short 10 10 6 DejaVuSans.ttf 12 4 'Chapter'"},
        Look{"LabelWrapAndColour", "label", "textWordWrap label true\ntextColour label 1 2 3"},
        Look{"BacklogBox", "log",
             "textbox log 10 10 9 200 100 DejaVuSans.ttf 12\nbacklogConfig log red.png 300 10 "
             "100\ntextboxSkin log red.png 3 4\ntextColour log 200 100 50\ntextWordWrap log "
             "true\ntextLineSize log 20"},
        Look{"ButtonTouchLines", "go", "onBtnTouch go var score = 1\nonBtnNotTouch go var score = 2"}),
    [](const ::testing::TestParamInfo<Look>& p) { return std::string(p.param.name); });

// A game whose command file renames the loop and move commands: the slot keeps the looping tween in the
// game's own words, and a load brings it back without an unknown command.
TEST(SaveSlotRenamed, ALoopingTweenOfRenamedCommandsComesBack) {
    // Builds its own game rather than using SaveSlot, because it needs a command file that renames
    // commands before start.
    qltest::GameFixture game{"MsgboxScript=\"\" CommandFile=\"commands.xml\""};
    sf::Image red;
    red.create(16, 16, sf::Color::Red);
    qltest::fs::create_directories(game.dir() / "Images");
    ASSERT_TRUE(red.saveToFile((game.dir() / "Images/red.png").string()));
    // Maps the commands loop and move to the names again and slide. The script and the saved tween
    // use those names.
    qltest::writeFile(game.dir() / "Config/commands.xml",
                      "<?xml version=\"1.0\"?>\n<ScriptStrings><Commands><c cmd=\"loop\" name=\"again\" /><c "
                      "cmd=\"move\" name=\"slide\" /></Commands></ScriptStrings>\n");
    qltest::writeFile(game.dir() / "Scripts/start.txt",
                      "cg hero red.png 0 0 2\nagain 1 x3 slide hero 100 0 1000\nwait\n");
    game.start();
    for (int i = 0; i < 5; ++i)
        UpdateRenderWindow();
    // Counts hero's looping tweens. A load that rebuilt the tween twice, or not at all, would
    // change the count from 1.
    const auto loops = [] {
        const qle::EntityPtr hero = qle::getEntityWithName(qle::currentGame(), L"hero", false);
        size_t n = 0;
        if (hero)
            for (const auto& entry : hero->tweens.map())
                n += entry.second.loopMode > 0 ? 1 : 0;
        return n;
    };
    ASSERT_EQ(loops(), 1u);
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    const std::string slot = qltest::readFile(game.dir() / "SaveData/saveslot1.xml");
    // The saved command keeps the renamed word again, not loop.
    EXPECT_NE(slot.find("cmd=\"again 1 x"), std::string::npos) << slot;
    // Capture starts before the load, so any unknown-command message printed while rebuilding the
    // tween is caught.
    qltest::StderrCapture err;
    ASSERT_TRUE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    EXPECT_EQ(loops(), 1u) << slot;
    EXPECT_EQ(err.text().find("UNKNOWN"), std::string::npos) << err.text();
}

// One broken-slot case: its name, a pattern to find in a good document, and the text that replaces
// it.
struct Broken {
    const char* name;
    const char* from; // regular expression in a good slot document
    const char* to;
};

// Inherits SaveSlot, so every case breaks a slot saved from the same kScript scene.
class BrokenSlot : public SaveSlot, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenSlot, IsRefusedAndTheGameGoesOnUntouched) {
    // The good slot stays in slot 1. The broken copy goes to slot 9, so every case starts from an
    // intact document.
    ASSERT_TRUE(qle::play::saveSaveData(qle::currentGame(), L"SaveData/saveslot1"));
    std::string xml = std::regex_replace(slot(1), std::regex(GetParam().from), GetParam().to);
    // Fails the case if its pattern did not match, so every case really changes the document.
    ASSERT_NE(xml, slot(1));
    qltest::writeFile(game.dir() / "SaveData/saveslot9.xml", xml);
    // The score and the line are set and recorded before the load, so any partial load that
    // touched them shows up below.
    qle::currentGame().SysVars()->variables[L"score"] = L"99";
    const int line = qle::currentGame().MainParser()->readlineno;

    qltest::StderrCapture err;
    EXPECT_FALSE(qle::play::loadSaveData(qle::currentGame(), L"SaveData/saveslot9"));
    EXPECT_EQ(var(L"score"), L"99");
    EXPECT_TRUE(qle::getEntityWithName(qle::currentGame(), L"hero", false));
    EXPECT_EQ(qle::currentGame().MainParser()->readlineno, line);
    // The refusal must name the slot path it was given.
    EXPECT_NE(err.text().find("ERROR: (Services::loadSaveData) slot SaveData/saveslot9 refused"),
              std::string::npos);
}

// Truncated cuts everything from <Entities> on and leaves an unclosed element. The three character
// cases swap a self-closing Characters element for one with a bad child, so they depend on the
// saved element being self-closing. The check at 884 catches it if it is not. UndeclaredSpeaker
// depends on speaker="" standing first in that element.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSlot,
    ::testing::Values(
        Broken{"Truncated", "<Entities>[\\s\\S]*", "<Entities><layer"},
        Broken{"MissingScript", "scriptname=\"start.txt\"", "scriptname=\"gone.txt\""},
        Broken{"LineBeyondEnd", "readlineno=\"[0-9]+\"", "readlineno=\"400\""},
        Broken{"AbsoluteScript", "scriptname=\"start.txt\"", "scriptname=\"/etc/passwd\""},
        Broken{"DotDotScript", "scriptname=\"start.txt\"", "scriptname=\"../Config/Config.xml\""},
        Broken{"UnknownTweenCommand", "<layer number=\"2\">",
               "<layer number=\"2\"><entity nType=\"2\" name=\"x\" incamera=\"true\" shader-frag=\"\" "
               "centerOrigin=\"false\" xPos=\"1\" yPos=\"1\" rotation=\"0\" scale.x=\"1\" scale.y=\"1\">"
               "<tweens-looping><tween cmd=\"loop 1 endGame\" tweenType=\"1\" tweenInitVals=\"1 2\"/>"
               "</tweens-looping></entity>"},
        Broken{"NonNumericPosition", "xPos=\"[^\"]*\"", "xPos=\"left\""},
        Broken{"NonNumericLine", "readlineno=\"[0-9]+\"", "readlineno=\"4x\""},
        Broken{"UndeclaredSpeaker", "<Characters speaker=\"\"", "<Characters speaker=\"Ghost\""},
        Broken{"CharacterColour", "<Characters ([^>/]*)/>",
               "<Characters $1><character key=\"Mina\" name=\"Mina\" colour=\"pink\"/></Characters>"},
        Broken{"CharacterVoiceFolder", "<Characters ([^>/]*)/>",
               "<Characters $1><character key=\"Mina\" name=\"Mina\" voice=\"../../x\"/></Characters>"},
        Broken{"CharacterKey", "<Characters ([^>/]*)/>",
               "<Characters $1><character key=\"a.b\" name=\"x\"/></Characters>"},
        Broken{"WrongParserType", "script_type=\"1\"", "script_type=\"3\""}),
    [](const ::testing::TestParamInfo<Broken>& p) { return std::string(p.param.name); });

} // namespace
