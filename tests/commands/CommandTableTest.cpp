// The command table every script line is dispatched through: each command of the vocabulary has one row,
// and lines are offered to the rows in the engine's fixed order (a prefix command asked too early would
// claim lines meant for a longer word).
#include <string>
#include <vector>

#include "../script/ScriptFixture.h"
#include "commands/CommandTable.h"

using qltest::ScriptFixture;

TEST_F(ScriptFixture, CommandTableAsksEveryCommandOnceInTheFixedOrder) {
    start(L"");
    const qle::NovelCommands& commands = *qle::Services::pNCommands;
    std::vector<std::wstring> order;
    int previous = 0;
    for (const qle::CmdHandlers::CommandRow& row : qle::CmdHandlers::commandTable()) {
        EXPECT_LT(previous, row.priority);
        previous = row.priority;
        const auto& command = commands.*row.command;
        for (const auto& [word, entry] : commands.commands())
            if (entry == command) order.push_back(word);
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
    // Every vocabulary command but continue_game (never run from a script line) has its row.
    EXPECT_EQ(order.size() + 1, commands.commands().size());
}
