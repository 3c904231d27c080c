// Argument declarations: what a broken one says, how tokens fit a declaration (optional groups, keywords,
// repeated arguments, target lists), and that the handler's reader, the script check and the save replay's
// line builder all follow the declaration alone.
#include <string>
#include <vector>

#include "host/Games.h"
#include "../script/ScriptFixture.h"
#include "commands/CommandTable.h"
#include "commands/ScriptCheckRules.h"

using qle::CmdHandlers::Args;
using qle::CmdHandlers::parseSignature;
using qle::CmdHandlers::Signature;
using qle::CmdHandlers::Tokens;
using qltest::ScriptFixture;

TEST(CommandSignature, BrokenDeclarationsSayWhatIsWrong) {
    const struct {
        const wchar_t* declaration;
        const wchar_t* error;
    } cases[] = {
        {L"name", L"'name' is not name:kind"}, {L"a:n a:w", L"'a' is declared twice"},
        {L"[a:n [b:n]]", L"do not nest"},      {L"[a:n", L"not closed"},
        {L"a:n]", L"']' without '['"},         {L"a:text b:n", L"must be last"},
        {L"a:numbr", L"unknown kind 'numbr'"}, {L"a:text...", L"cannot be repeated"},
        {L"a:=", L"names no keyword"},         {L"a:Images/x", L"unknown file option"},
    };
    for (const auto& c : cases) {
        const Signature s = parseSignature(c.declaration);
        EXPECT_NE(s.error.find(c.error), std::wstring::npos)
            << qle::NHelper::ws2s(c.declaration) << " -> " << qle::NHelper::ws2s(s.error);
        EXPECT_TRUE(s.args.empty());
    }
}

// Installation reports a row whose declaration does not parse or does not agree with its entry's limits.
TEST(CommandSignature, InstallationCatchesABadRow) {
    using qle::CmdHandlers::CommandContext;
    qle::CmdHandlers::CommandTable rows{
        {{L"good", 3, 0, qle::Match::exact}, 10, [](CommandContext&) {}, L"a:w b:n"},
        {{L"broken", 2, 0, qle::Match::exact}, 20, [](CommandContext&) {}, L"a:nmber"},
        {{L"short", 4, 0, qle::Match::exact}, 30, [](CommandContext&) {}, L"a:w [b:n]"},
        {{L"capped", 2, 3, qle::Match::exact}, 40, [](CommandContext&) {}, L"targets:names"},
    };
    const std::vector<std::wstring> errors = qle::CmdHandlers::checkDeclarations(rows);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0].rfind(L"broken: unknown kind", 0), 0u) << qle::NHelper::ws2s(errors[0]);
    EXPECT_EQ(errors[1].rfind(L"short: its arguments make lines of at least 2 tokens", 0), 0u)
        << qle::NHelper::ws2s(errors[1]);
    EXPECT_EQ(qle::NHelper::ws2s(errors[2]),
              "capped: its arguments make lines of up to any number of tokens, its entry stops at 3");
}

// Where each argument lands, by the installed declarations and the game's keyword words.
TEST_F(ScriptFixture, TokensFitTheDeclaredForms) {
    makeGame(
        "<Keywords><CmdOptions><option name=\"noCamera\" custom=\"noCamera\" /></CmdOptions></Keywords>");
    start(L"");
    const struct {
        Tokens line;
        const wchar_t* argument;
        Tokens expected; // empty: absent
    } cases[] = {
        {{L"bg", L"room.png"}, L"image", {L"room.png"}},
        {{L"bg", L"room.png"}, L"name", {}},
        {{L"bg", L"room.png", L"noCamera"}, L"image", {L"room.png"}}, // a keyword is never the name
        {{L"bg", L"room.png", L"noCamera"}, L"camera", {L"noCamera"}},
        {{L"bg", L"sky", L"room.png", L"noCamera"}, L"name", {L"sky"}},
        {{L"cg", L"a", L"room.png", L"1", L"2", L"3"}, L"layer", {L"3"}},
        // The images of a button run up to the first number; the rest is the action line.
        {{L"button", L"b", L"i1.png", L"i2.png", L"10", L"20", L"5", L"wait", L"1"},
         L"images",
         {L"i1.png", L"i2.png"}},
        {{L"button", L"b", L"i1.png", L"i2.png", L"10", L"20", L"5", L"wait", L"1"},
         L"action",
         {L"wait", L"1"}},
        {{L"button", L"b", L"10", L"20", L"5", L"noCamera"}, L"camera", {L"noCamera"}},
        // A target list, the literal word here, and a duration.
        {{L"fadeout", L"a,", L"b", L"300", L"here"}, L"targets", {L"a,", L"b"}},
        {{L"fadeout", L"a,", L"b", L"300", L"here"}, L"ms", {L"300"}},
        {{L"fadeout", L"a", L"here"}, L"ms", {}},
        // A colour as r g b or one token, after an optional box.
        {{L"textColour", L"255", L"0", L"0"}, L"colour", {L"255", L"0", L"0"}},
        {{L"textColour", L"box", L"#FF0000"}, L"box", {L"box"}},
        // A number is the label's maximum only when text follows it.
        {{L"text", L"t", L"1", L"2", L"3", L"f.ttf", L"20", L"5"}, L"words", {L"5"}},
        {{L"text", L"t", L"1", L"2", L"3", L"f.ttf", L"20", L"5", L"Hi"}, L"max", {L"5"}},
        {{L"loop", L"1", L"x3", L"move", L"a", L"1", L"2"}, L"command", {L"move", L"a", L"1", L"2"}},
        {{L"loop", L"1", L"move", L"a", L"1", L"2"}, L"count", {}},
        // A percentage is y only with its '%' and as a whole number; otherwise the duration comes next.
        {{L"zoom", L"a", L"150%", L"50%", L"1000"}, L"y", {L"50%"}},
        {{L"zoom", L"a", L"150%", L"1000"}, L"y", {}},
        {{L"zoom", L"a", L"150", L"50"}, L"ms", {L"50"}},
        {{L"zoom", L"a", L"150%", L"2.5%"}, L"tween", {L"2.5%"}},
        // A word alone after the values goes to the method, which the move handler reads as the duration.
        {{L"move", L"a", L"1", L"2", L"t3"}, L"tween", {L"t3"}},
        {{L"move", L"a", L"1", L"2", L"t3"}, L"ms", {}},
    };
    for (const auto& c : cases) {
        const Args args(qle::currentGame(), c.line[0].c_str(), c.line);
        const std::string where =
            qle::NHelper::ws2s(qle::NHelper::joinTokens(c.line)) + " / " + qle::NHelper::ws2s(c.argument);
        ASSERT_TRUE(args.ok()) << where;
        EXPECT_EQ(args.list(c.argument), c.expected) << where;
    }
    // Lines that fit no form: a direction that is no keyword, an option that is not repeat.
    for (const Tokens& line : {Tokens{L"inverse", L"a", L"sideways"}, Tokens{L"bgm", L"a.ogg", L"again"}})
        EXPECT_FALSE(Args(qle::currentGame(), line[0].c_str(), line).ok())
            << qle::NHelper::ws2s(qle::NHelper::joinTokens(line));
    // A word where a number goes still takes its place, and reading it as a number fails.
    const Tokens cg{L"cg", L"a", L"room.png", L"0", L"ten", L"1"};
    const Args args(qle::currentGame(), L"cg", cg);
    int32_t y = 0;
    EXPECT_TRUE(args.ok());
    EXPECT_EQ(args.str(L"y"), L"ten");
    EXPECT_FALSE(args.number(L"y", y));
}

// A command's arguments reordered and extended in one declaration: the handler's reader, the script check
// and the replay's line builder all follow it, with no other edit.
TEST_F(ScriptFixture, ReaderCheckAndReplayFollowTheDeclaration) {
    start(L"");
    const Signature original = parseSignature(L"name:w image:Images/ x:n y:n layer:n [camera:=noCamera]");
    const Signature changed =
        parseSignature(L"x:n y:n name:w image:Images/ layer:n [alpha:n] [camera:=noCamera]");
    ASSERT_TRUE(original.error.empty());
    ASSERT_TRUE(changed.error.empty());
    const qle::CmdHandlers::NamedValues values{{L"name", L"a"}, {L"image", L"room.png"}, {L"x", L"10"},
                                               {L"y", L"20"},   {L"layer", L"3"},        {L"alpha", L"128"}};
    // The original has no alpha argument: its value is dropped, and a caller that still gives one is told.
    const Tokens before = qle::CmdHandlers::lineOf(qle::currentGame(), L"cg", original, values);
    const Tokens after = qle::CmdHandlers::lineOf(qle::currentGame(), L"cg", changed, values);
    EXPECT_EQ(before, (Tokens{L"cg", L"a", L"room.png", L"10", L"20", L"3"}));
    EXPECT_EQ(after, (Tokens{L"cg", L"10", L"20", L"a", L"room.png", L"3", L"128"}));
    for (const auto& [signature, line] :
         {std::make_pair(&original, before), std::make_pair(&changed, after)}) {
        const Args args(*signature, line, qle::currentGame().pNCommands.get());
        int32_t x = 0, layer = 0;
        ASSERT_TRUE(args.number(L"x", x) && args.number(L"layer", layer));
        EXPECT_EQ(x, 10);
        EXPECT_EQ(layer, 3);
        EXPECT_EQ(args.str(L"image"), L"room.png");
    }
    // The check reads numbers and files where the changed declaration puts them.
    qle::check::ResourceIndex resources;
    resources.add(L"Images/room.png");
    const qle::check::ScriptSet scripts;
    qle::check::CheckContext ctx{*qle::currentGame().pNCommands, resources, scripts};
    ctx.file = L"main.txt";
    const qle::check::DispatchRowInfo row{qle::currentGame().pNCommands->getCommand(L"cg").get(), L"cg",
                                          false, &changed};
    qle::check::checkArguments(ctx, row, {L"cg", L"10", L"ten", L"a", L"room.png", L"3"});
    qle::check::checkArguments(ctx, row, {L"cg", L"10", L"20", L"a", L"sky.png", L"3", L"half"});
    ASSERT_EQ(ctx.findings.size(), 3u);
    EXPECT_EQ(ctx.findings[0].message, L"'ten' is not a number (token 3 of cg)");
    EXPECT_EQ(ctx.findings[1].message.rfind(L"image 'Images/sky.png' exists in no folder", 0), 0u);
    EXPECT_EQ(ctx.findings[2].message, L"'half' is not a number (token 7 of cg)");
    const std::string text = log();
    EXPECT_EQ(count(text, "[lineOf] cg declares no argument 'alpha'"), 1u) << "only the original lacks it";
}
