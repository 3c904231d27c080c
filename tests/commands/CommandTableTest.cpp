// The command table every script line is dispatched through: each command of the vocabulary has one row,
// and lines are offered to the rows in the engine's fixed order (a prefix command asked too early would
// claim lines meant for a longer word).
#include <set>
#include <string>
#include <vector>

#include "../script/ScriptFixture.h"
#include "commands/CommandTable.h"

using qltest::ScriptFixture;

TEST_F(ScriptFixture, CommandTableAsksEveryCommandOnceInTheFixedOrder) {
    start(L"");
    const std::vector<qle::CommandDefinition>& declared = qle::declaredCommands();
    std::vector<std::wstring> order;
    std::set<qle::CommandId> seen;
    int previous = 0;
    for (const qle::CmdHandlers::DispatchRow& row : qle::CmdHandlers::commandTable()) {
        EXPECT_LT(previous, row.priority);
        previous = row.priority;
        ASSERT_LT(row.command, declared.size());
        // Two families declaring one word would share an entry, and the later row would never run.
        EXPECT_TRUE(seen.insert(row.command).second) << qle::NHelper::ws2s(declared[row.command].word);
        order.push_back(declared[row.command].word);
    }
    const std::vector<std::wstring> expected{L"bg",
                                             L"cg",
                                             L"remove",
                                             L"clear",
                                             L"button",
                                             L"sysButton",
                                             L"btnText",
                                             L"btnBasicRes",
                                             L"onBtnTouch",
                                             L"onBtnNotTouch",
                                             L"btnAliveRegion",
                                             L"\"",
                                             L"-\"",
                                             L"~",
                                             L"textbox",
                                             L"useTextbox",
                                             L"textFont",
                                             L"textSize",
                                             L"textLineSize",
                                             L"textColour",
                                             L"textSpeed",
                                             L"textBold",
                                             L"textShadow",
                                             L"textWordWrap",
                                             L"textDir",
                                             L"textAutoWait",
                                             L"textboxSkin",
                                             L"textWaitIcon",
                                             L"textProgress",
                                             L"textAlignment",
                                             L"text",
                                             L"backlogConfig",
                                             L"backlogReset",
                                             L"jump",
                                             L"script",
                                             L"keyTrigger",
                                             L"wait",
                                             L"animation",
                                             L"loop",
                                             L"loopEnd",
                                             L"move",
                                             L"fadein",
                                             L"fadeout",
                                             L"rotate",
                                             L"zoom",
                                             L"alphaFadein",
                                             L"alphaFadeout",
                                             L"alpha",
                                             L"cameraReset",
                                             L"layer",
                                             L"image",
                                             L"rgb",
                                             L"inverse",
                                             L"shaderEffect",
                                             L"bgm",
                                             L"soundEffect",
                                             L"voice",
                                             L"bgvoice",
                                             L"volume",
                                             L"movie",
                                             L"var",
                                             L"if",
                                             L"dialog",
                                             L"timer",
                                             L"timerEnd",
                                             L"open",
                                             L"endGame",
                                             L"clearRGB",
                                             L"quickSave",
                                             L"quickLoad",
                                             L"savedataPage",
                                             L"mouseCursor",
                                             L"trackbar",
                                             L"createDummyCG",
                                             L"bookmark"};
    EXPECT_EQ(order, expected);
    // Every declared command but continue_game (never run from a script line) has its row.
    EXPECT_EQ(order.size() + 1, declared.size());
}

// Rows reach their command by id: the vocabulary holds every declared command at its id, with the declared
// word and limits, and nothing else.
TEST_F(ScriptFixture, VocabularyHoldsTheDeclaredCommandsByTheirIds) {
    start(L"");
    const qle::NovelCommands& commands = *qle::Services::pNCommands;
    const std::vector<qle::CommandDefinition>& declared = qle::declaredCommands();
    EXPECT_EQ(commands.commands().size(), declared.size());
    for (qle::CommandId id = 0; id < declared.size(); ++id) {
        const qle::CommandDefinition& definition = declared[id];
        const qle::NovelCommand* command = commands.command(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_EQ(command->name(), definition.word);
        EXPECT_EQ(command->minimum(), definition.minimum);
        EXPECT_EQ(command->maximum(), definition.maximum == 0 ? definition.minimum : definition.maximum);
        EXPECT_EQ(command->isExact(), definition.match == qle::Match::exact);
        EXPECT_EQ(commands.commands().at(definition.word).get(), command);
    }
    EXPECT_EQ(commands.command(declared.size()), nullptr);
    const qle::NovelCommand* continueGame = commands.commands().at(L"continue_game").get();
    EXPECT_TRUE(continueGame->test({L"continue_game", L"any", L"tokens"}));
}
