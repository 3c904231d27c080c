// The novel state without a window: what InitNovelState reads, copies for the editor's play-through, and
// cutting line-versioned values back to an earlier line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Games.h"
#include "GameFixture.h"
#include "entities/Sprite.h"
#include "host/Wiring.h"
#include "platform/Utf8.h"
#include "platform/MessageBox.h"
#include "resources/ResourcePool.h"
#include "script/NParser.h"
#include "support/GamePath.h"

namespace {

// Installs a message box sink that appends each box's text to texts for as long as the recorder
// lives. The sink captures this, so the recorder must stay where it was built. The destructor puts
// back an empty sink.
struct BoxRecorder {
    std::vector<std::wstring> texts;
    BoxRecorder() {
        qle::platform::setMessageBoxSink(
            [this](const std::wstring& text, const std::wstring&) { texts.push_back(text); });
    }
    ~BoxRecorder() { qle::platform::setMessageBoxSink({}); }
};

TEST(NovelState, InitReadsGameSettingsAndGlobalVariables) {
    qltest::TempDir game;
    qltest::ScopedCwd cwd(game.path());
    qltest::writeFile(
        game / "Config/Config.xml",
        qltest::configXml("MsgboxScript=\"box.txt\"",
                          "sysWaitInputIcon=\"wait.png\" sysMasterVolume=\"90\" sysSfxVolume=\"70\" "
                          "sysVoiceVolume=\"60\" sysTextSpeed=\"30\" sysAutoSpeed=\"50\" "
                          "sysAutoWait=\"1500\" sysTextSkipMethod=\"2\""));
    // The file holds two GlobalVars elements. *seen is 1 in the first and 2 in the second, and the
    // unstarred "name" appears only in the first. The checks below expect *seen to be 2 and "name"
    // to be absent.
    qltest::writeFile(game / "SaveData/global0.xml",
                      "<GlobalVars><v var_name=\"*seen\" var_val=\"1\"/><v "
                      "var_name=\"name\" var_val=\"Mina\"/></GlobalVars>"
                      "<GlobalVars><v var_name=\"*seen\" var_val=\"2\"/></GlobalVars>");

    // The argument true starts the state in game mode, which is what s.gameMode reports below.
    qle::startNovelState(true);
    const qle::NovelState& s = *qle::currentGame().SysVars();
    EXPECT_TRUE(s.gameMode);
    EXPECT_EQ(s.msgboxScript, L"box.txt");
    EXPECT_EQ(s.sysWaitInputIcon, L"wait.png");
    EXPECT_EQ(s.sysMasterVolume, 90);
    // Config.xml here leaves out sysBgmVolume. MissingConfigStillBuildsTheWholeState shows that
    // its start value is 100.
    EXPECT_EQ(s.sysBgmVolume, 0) << "an absent volume reads as 0, not the start value";
    EXPECT_EQ(s.sysSfxVolume, 70);
    EXPECT_EQ(s.sysVoiceVolume, 60);
    EXPECT_EQ(s.sysTextSpeed, 30);
    EXPECT_EQ(s.sysAutoSpeed, 50);
    EXPECT_EQ(s.sysAutoWait, 1500);
    EXPECT_EQ(s.sysTextSkipMethod, 2);
    EXPECT_EQ(s.variables.at(L"*seen"), L"2") << "duplicate GlobalVars elements merge, the later one wins";
    EXPECT_EQ(s.variables.count(L"name"), 0u) << "only global (*) names are taken from global0.xml";
    EXPECT_TRUE(qle::currentGame().pNCommands);
    // typeWords is indexed by position, so at() throws if the table holds fewer than six words.
    EXPECT_EQ(s.typeWords.at(5), L"button");
}

// A game folder the player cannot write keeps the player's files in a folder of their own: global data is
// read from there, and so are the settings written back, while everything else of Config.xml comes from the
// game (a new release's Settings are not hidden behind the player's old copy).
TEST(NovelState, APlayersOwnFolderGivesGlobalDataAndGameSettingsOnly) {
    // game is the working folder with the authored files. own stands for the player's folder,
    // reached only through GamePath::dataPrefix.
    qltest::TempDir game, own;
    qltest::ScopedCwd cwd(game.path());
    qltest::writeFile(
        game / "Config/Config.xml",
        qltest::configXml("MsgboxScript=\"new.txt\"", "sysBgmVolume=\"80\" sysTextSpeed=\"30\""));
    qltest::writeFile(own / "Config/Config.xml",
                      qltest::configXml("MsgboxScript=\"old.txt\"", "sysBgmVolume=\"10\""));
    qltest::writeFile(own / "SaveData/global0.xml",
                      "<GlobalVars><v var_name=\"*seen\" var_val=\"3\"/></GlobalVars>");
    // The trailing "/" matters because the prefix is joined straight onto relative paths. The
    // prefix is cleared at the end so that later tests in this process read from the working
    // folder again. Only EXPECTs come before the clear, so a failed check still reaches it.
    qle::GamePath::dataPrefix = qle::platform::fromUtf8(own.path().string() + "/");

    qle::startNovelState(true);
    const qle::NovelState& s = *qle::currentGame().SysVars();
    // This comes from the game's Config.xml ("new.txt"), not from the player's copy ("old.txt").
    EXPECT_EQ(s.msgboxScript, L"new.txt");
    EXPECT_EQ(s.sysBgmVolume, 10) << "the player's setting";
    EXPECT_EQ(s.sysTextSpeed, 30) << "a setting the player never changed";
    EXPECT_EQ(s.variables.at(L"*seen"), L"3");
    qle::GamePath::dataPrefix.clear();
}

TEST(NovelState, MissingConfigStillBuildsTheWholeState) {
    qltest::TempDir game;
    qltest::ScopedCwd cwd(game.path());
    qltest::writeFile(game / "SaveData/global0.xml",
                      "<GlobalVars><v var_name=\"*g\" var_val=\"7\"/></GlobalVars>");
    // The recorder is created before the state starts so that it catches the box for the missing
    // Config.xml.
    BoxRecorder boxes;

    // false starts the state in edit mode.
    qle::startNovelState(false);
    ASSERT_TRUE(qle::currentGame().SysVars());
    const qle::NovelState& s = *qle::currentGame().SysVars();
    // std::find compares whole strings, so the box text must be exactly this line, with nothing
    // appended after the colon.
    EXPECT_NE(std::find(boxes.texts.begin(), boxes.texts.end(), L"Config.xml file not found. cur-directory:"),
              boxes.texts.end());
    EXPECT_EQ(s.sysBgmVolume, 100) << "settings keep their start values";
    EXPECT_EQ(s.sysTextSkipMethod, 1);
    EXPECT_EQ(s.variables.at(L"*g"), L"7") << "the steps after the configuration still ran";
    EXPECT_TRUE(qle::currentGame().pNCommands);
}

TEST(NovelState, PlayThroughCopyIsIndependentAndRevertRestores) {
    qltest::TempDir game;
    qltest::ScopedCwd cwd(game.path());
    qle::startNovelState(false);
    qle::NovelState* original = qle::currentGame().SysVars();
    original->variables[L"x"] = L"1";
    original->clearColour.setAt(3, sf::Color::Red);

    // After the push, SysVars() returns the copy, and the original is kept for RevertNovelState.
    qle::currentGame().PushNovelStateCopy();
    qle::NovelState* copy = qle::currentGame().SysVars();
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->variables.at(L"x"), L"1");
    EXPECT_EQ(copy->clearColour.current(), sf::Color::Red);
    copy->variables[L"x"] = L"2";
    // This writes a later line on the copy. If the line-versioned values were shared, the
    // original's current() would turn Blue.
    copy->clearColour.setAt(8, sf::Color::Blue);
    copy->gameMode = true;

    // Reverting makes SysVars() return the original pointer again. All three edits to the copy
    // (variable, colour, gameMode) must be absent from it.
    qle::currentGame().RevertNovelState();
    ASSERT_EQ(qle::currentGame().SysVars(), original);
    EXPECT_EQ(original->variables.at(L"x"), L"1");
    EXPECT_EQ(original->clearColour.current(), sf::Color::Red);
    EXPECT_FALSE(original->gameMode);
}

TEST(NovelState, RemoveEntitiesFromLineCutsLineVersionedValuesAndMovesTheMainParser) {
    qltest::TempDir game;
    qltest::ScopedCwd cwd(game.path());
    // The parser stack is set before the state starts so that MainParser() exists for the
    // readlineno check at the end.
    qle::currentGame().SetParserStack(
        std::make_unique<qle::NParser>(qle::currentGame(), L"start.txt", L"a\nb\nc\n"));
    qle::startNovelState(false); // edit mode
    qle::NovelState& s = *qle::currentGame().SysVars();
    s.clearColour.setAt(9, sf::Color::Red);
    s.clearColour.setAt(10, sf::Color::Green);
    s.clearColour.setAt(12, sf::Color::Blue);
    s.curUseTextareaName.setAt(11, L"box");
    s.backlogTextareaName.setAt(4, L"log");

    qle::currentGame().RemoveEntitiesFromLine(10);
    EXPECT_EQ(s.clearColour.current(), sf::Color::Red) << "line 10 and later are gone, line 9 stays";
    EXPECT_TRUE(s.curUseTextareaName.empty());
    EXPECT_EQ(s.backlogTextareaName.current(), L"log");
    EXPECT_EQ(qle::currentGame().MainParser()->readlineno, 10);
}

} // namespace

namespace {

TEST(NovelState, RemoveEntitiesEmptiesTheRegistryAndForgetsPooledResources) {
    qltest::GameFixture game;
    sf::Image pixel;
    pixel.create(2, 2, sf::Color::Green);
    qltest::fs::create_directories(game.dir() / "Images");
    ASSERT_TRUE(pixel.saveToFile((game.dir() / "Images/a.png").string()));
    game.start();
    std::shared_ptr<qle::Texture> texture;
    // Loading the image puts exactly one texture into the pool, and this test also holds a
    // shared_ptr to it.
    ASSERT_TRUE(qle::ResourcePool::getResource(texture, L"Images/a.png"));
    ASSERT_EQ(qle::ResourcePool::texturePoolSize(), 1u);
    qle::Scene& scene = qle::currentGame().Entities();
    ASSERT_TRUE(scene.insert(std::make_shared<qle::NSprite>(qle::currentGame(), qle::NTYPE_CG, L"a", 2), 2,
                             L"a", 4, true));

    qle::RemoveEntities(qle::currentGame());
    EXPECT_TRUE(scene.layers().empty());
    EXPECT_EQ(scene.lineCount(), 0u);
    EXPECT_EQ(scene.namedCount(), 0u);
    EXPECT_TRUE(scene.inputs().empty());
    EXPECT_EQ(qle::ResourcePool::texturePoolSize(), 0u);
    // The pool is emptied, but the shared_ptr held here keeps this texture alive.
    EXPECT_EQ(texture->getSize(), sf::Vector2u(2, 2)) << "a texture still in use stays valid";
}

} // namespace
