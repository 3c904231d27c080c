// Text commands: dialogue marks, choosing the text box, auto-wait, the style commands, text labels, reading
// modes and configuring the backlog.
#include "host/Games.h"
#include "../entities/TextboxTestSupport.h"

#include <functional>
#include <map>

#include "script/NParser.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;
using namespace texttest;

namespace {

// Replaces the main parser's script with the given text, naming it start.txt, then calls
// ReadScript(-1). The tests rely on every line of the text having run by the time this returns.
void runScript(const std::wstring& text) {
    auto parser = qle::currentGame().MainParser();
    parser->setScriptText(L"start.txt", text, true);
    parser->ReadScript(-1);
}

// The style command handlers by command word.
void runStyleCommand(const CmdHandlers::Tokens& tokens) {
    namespace H = CmdHandlers;
    // Built once. at() throws std::out_of_range for a word missing from the map, so a mistyped
    // command fails the test instead of doing nothing.
    static const std::map<std::wstring, void (*)(qle::Game&, const H::Tokens&)> handlers = {
        {L"textFont", H::ExecuteTextFont},         {L"textSize", H::ExecuteTextSize},
        {L"textLineSize", H::ExecuteTextLineSize}, {L"textColour", H::ExecuteTextColour},
        {L"textSpeed", H::ExecuteTextSpeed},       {L"textBold", H::ExecuteTextBold},
        {L"textShadow", H::ExecuteTextShadow},     {L"textWordWrap", H::ExecuteTextWordWrap},
        {L"textDir", H::ExecuteTextDir},           {L"textAlignment", H::ExecuteTextAlignment},
        {L"textboxSkin", H::ExecuteTextboxSkin},   {L"textWaitIcon", H::ExecuteTextWaitIcon},
    };
    handlers.at(tokens[0])(qle::currentGame(), tokens);
}

// static_cast does no type check: the name must belong to a text box, and named must not return
// null for it.
NTextbox& boxNamed(const std::wstring& name) {
    return static_cast<NTextbox&>(*named(name));
}

} // namespace

TEST(TextCommands, DialogueMarks) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.box(L"msg", 10, 10, 0, 0);
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    // line is the raw script line and newLine is true for a new dialogue line and false for a
    // continuation. shown is the whole text of msg after the line has run.
    struct Case {
        std::wstring line;
        bool newLine;
        std::wstring shown;
    };
    // The cases build on each other: a continuation appends to what the case before it left in the
    // box. Each leading dot becomes one newline, so "..Hello" shows "\n\nHello".
    const Case cases[] = {
        {L"\"Hello", true, L"Hello"},
        {L"\"..Hello", true, L"\n\nHello"},
        {L"\"\\...Okay", true, L"...Okay"}, // an escaped leading dot: the dots are text
        {L"\"Hello\\nWorld", true, L"Hello\nWorld"},
        {L"\"a\\\\nb", true, L"a\\nb"},                     // an escaped \n stays backslash and n
        {L"\"no\\cwait\\w marks\r", true, L"nowait marks"}, // \c, \w and carriage returns vanish
        {L"-\" and more", false, L"nowait marks and more"}, // continuation: appended as it stands
        {L"-\".x", false, L"nowait marks and more\nx"},     // dots lead continuations too
    };
    for (const Case& c : cases) {
        // The handler gets both the tokens and the raw line.
        CmdHandlers::ExecuteLine(qle::currentGame(), NHelper::tokenize(c.line), c.line, c.newLine);
        EXPECT_EQ(engine.shown(L"msg"), c.shown) << NHelper::ws2s(c.line);
    }
    CmdHandlers::ExecuteTilde(qle::currentGame(), L"~\"Tilde");
    EXPECT_EQ(engine.shown(L"msg"), L"Tilde");
    CmdHandlers::ExecuteTilde(qle::currentGame(), L"~-\" too");
    EXPECT_EQ(engine.shown(L"msg"), L"Tilde too");
    CmdHandlers::ExecuteTilde(qle::currentGame(), L"~wait 100");
    // A tilde before anything else does nothing to the box: "~wait 100" is not dialogue, so msg
    // keeps "Tilde too".
    EXPECT_EQ(engine.shown(L"msg"), L"Tilde too") << "a tilde before anything else does nothing";
}

TEST(TextCommands, UseTextboxAcceptsOnlyTextboxes) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("pic.png", 4, 4, sf::Color::Red);
    engine.box(L"msg", 10, 10, 0, 0);
    // The cg gives a named entity called pic that is not a text box.
    CmdHandlers::ExecuteCG(qle::currentGame(), {L"cg", L"pic", L"pic.png", L"0", L"0", L"1"});
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    EXPECT_EQ(engine.state().curUseTextareaName.current(), L"msg");
    for (const wchar_t* wrong : {L"pic", L"nothing"}) {
        // msg is chosen again before each wrong name, so the check sees the wrong name clear a
        // current box rather than find one already empty.
        CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
        CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", wrong});
        EXPECT_EQ(engine.state().curUseTextareaName.current(), L"") << "not a text box: no current box";
        // With no current box this line reaches neither msg nor the backlog.
        CmdHandlers::ExecuteLine(qle::currentGame(), {L"\"lost"}, L"\"lost", true);
        EXPECT_EQ(engine.shown(L"msg"), L"") << "dialogue goes nowhere until a box is chosen";
    }
    // Either no backlog exists yet, or it holds none of the lost lines.
    EXPECT_TRUE(engine.registry().pBacklog == nullptr || engine.registry().pBacklog->lines().empty());
}

TEST(TextCommands, AutoWaitAndTheWaitMarks) {
    REQUIRE_DISPLAY();
    // game is false for the editor. waits says whether ExecuteLine leaves the parser in PARSE_FIN.
    struct Case {
        bool game;
        const wchar_t* autoWait;
        std::wstring line;
        bool waits;
    };
    const Case cases[] = {
        {true, L"off", L"\"plain", false},   {true, L"off", L"\"mark\\w", true},
        {true, L"off", L"\"mark\\c", false}, {true, L"on", L"\"plain", true},
        {true, L"on", L"\"mark\\c", false},  {true, L"on", L"\"mark\\w", true},
        {true, L"On", L"\"plain", false}, // only the exact word switches it on
        {false, L"on", L"\"plain", false},   {false, L"on", L"\"mark\\w", false}, // the editor never waits
    };
    for (const Case& c : cases) {
        // A new engine per case, so the auto-wait setting of one case cannot carry into the next.
        TextEngine engine(c.game);
        engine.box(L"msg", 10, 10, 0, 0);
        CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
        CmdHandlers::ExecuteTextAutoWait(qle::currentGame(), {L"textAutoWait", c.autoWait});
        // The state starts as PARSE_CONT, so a PARSE_FIN afterwards can only come from
        // ExecuteLine.
        qle::currentGame().CurParser()->setState(PARSE_CONT);
        CmdHandlers::ExecuteLine(qle::currentGame(), {}, c.line, true);
        EXPECT_EQ(qle::currentGame().CurParser()->getState() == PARSE_FIN, c.waits)
            << "game:" << c.game << " autoWait:" << NHelper::ws2s(c.autoWait) << " " << NHelper::ws2s(c.line);
    }
}

TEST(TextCommands, StyleCommandsChangeTheNamedOrCurrentBox) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("skin.png", 20, 10, sf::Color::Blue);
    engine.image("icon.png", 6, 6, sf::Color::Green);
    engine.box(L"msg", 10, 10, 0, 0);
    engine.box(L"other", 10, 100, 0, 0);
    // other becomes current, so a style command with no box name must change other and leave msg
    // alone.
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"other"});
    using Check = std::function<void(const sTextbox&)>;
    struct Case {
        CmdHandlers::Tokens tokens;
        const wchar_t* box; // the box that must have changed
        Check check;
    };
    const sf::Color black(0, 0, 0, 255);
    // The cases run in order on the same two boxes, so a check can depend on earlier cases. "big"
    // is not a number, so msg keeps 30 from the first case. 100000 is capped to 1000 and −5
    // becomes 0. "yes" is not true, and "vertical" is not the word "tate".
    const Case cases[] = {
        {{L"textSize", L"msg", L"30"}, L"msg", [](auto& s) { EXPECT_EQ(s.getCharacterSize(), 30u); }},
        {{L"textSize", L"26"}, L"other", [](auto& s) { EXPECT_EQ(s.getCharacterSize(), 26u); }},
        {{L"textSize", L"msg", L"big"}, L"msg", [](auto& s) { EXPECT_EQ(s.getCharacterSize(), 30u); }},
        // Glyphs of 100,000 pixels crash the rasteriser: sizes are capped.
        {{L"textSize", L"msg", L"100000"}, L"msg", [](auto& s) { EXPECT_EQ(s.getCharacterSize(), 1000u); }},
        {{L"textSize", L"msg", L"-5"}, L"msg", [](auto& s) { EXPECT_EQ(s.getCharacterSize(), 0u); }},
        {{L"textLineSize", L"msg", L"40"}, L"msg", [](auto& s) { EXPECT_EQ(s.textLineSize, 40); }},
        {{L"textSpeed", L"msg", L"0"}, L"msg", [](auto& s) { EXPECT_EQ(s.textSpeed, 0); }},
        {{L"textColour", L"msg", L"#FF8000"},
         L"msg",
         [](auto& s) { EXPECT_EQ(s.getFillColor(), sf::Color(255, 128, 0, 255)); }},
        // Two numbers are no colour: the line fits no form of the command and changes nothing.
        {{L"textColour", L"msg", L"255", L"128"},
         L"msg",
         [&](auto& s) { EXPECT_EQ(s.getFillColor(), sf::Color(255, 128, 0, 255)); }},
        {{L"textColour", L"10", L"20", L"30"},
         L"other",
         [](auto& s) { EXPECT_EQ(s.getFillColor(), sf::Color(10, 20, 30, 255)); }},
        {{L"textBold", L"msg", L"true"}, L"msg", [](auto& s) { EXPECT_TRUE(s.getStyle() & sf::Text::Bold); }},
        {{L"textBold", L"msg", L"yes"}, L"msg", [](auto& s) { EXPECT_FALSE(s.getStyle() & sf::Text::Bold); }},
        {{L"textShadow", L"msg", L"2", L"255", L"0", L"0"},
         L"msg",
         [](auto& s) {
             EXPECT_EQ(s.textShadow, 2);
             EXPECT_EQ(s.shadowColour, sf::Color(255, 0, 0, 255));
         }},
        {{L"textShadow", L"msg", L"3", L"0", L"255"},
         L"msg",
         [](auto& s) {
             EXPECT_EQ(s.textShadow, 2) << "two colour numbers: the line fits no form and changes nothing";
             EXPECT_EQ(s.shadowColour, sf::Color(255, 0, 0, 255));
         }},
        {{L"textShadow", L"2"},
         L"other",
         [&](auto& s) {
             // A shadow size with no colour numbers sets the colour to black.
             EXPECT_EQ(s.textShadow, 2);
             EXPECT_EQ(s.shadowColour, black);
         }},
        {{L"textShadow", L"msg", L"0"},
         L"msg",
         [&](auto& s) {
             // Size 0 with no colour also gives black, replacing the red set two cases earlier on
             // msg.
             EXPECT_EQ(s.textShadow, 0);
             EXPECT_EQ(s.shadowColour, black);
         }},
        {{L"textWordWrap", L"msg", L"true"}, L"msg", [](auto& s) { EXPECT_TRUE(s.wordWrap); }},
        {{L"textDir", L"msg", L"tate"}, L"msg", [](auto& s) { EXPECT_TRUE(s.textVertical); }},
        {{L"textDir", L"msg", L"vertical"}, L"msg", [](auto& s) { EXPECT_FALSE(s.textVertical); }},
        {{L"textAlignment", L"msg", L"right"}, L"msg", [](auto& s) { EXPECT_EQ(s.textAlignment, 1); }},
        {{L"textAlignment", L"msg", L"middle"}, L"msg", [](auto& s) { EXPECT_EQ(s.textAlignment, 2); }},
        {{L"textAlignment", L"msg", L"centre"}, L"msg", [](auto& s) { EXPECT_EQ(s.textAlignment, 2); }},
        {{L"textboxSkin", L"msg", L"skin.png", L"5", L"6"},
         L"msg",
         [](auto& s) {
             // ASSERT_TRUE inside the lambda returns from the lambda only, so the next case still
             // runs.
             ASSERT_TRUE(s.skin);
             EXPECT_TRUE(s.skin->m_pTexture);
             EXPECT_EQ(s.skin->getPosition(), sf::Vector2f(5, 6));
         }},
        {{L"textboxSkin", L"msg", L"none"},
         L"msg",
         [](auto& s) {
             ASSERT_TRUE(s.skin);
             EXPECT_FALSE(s.skin->m_pTexture) << "an empty skin";
         }},
        {{L"textWaitIcon", L"msg", L"icon.png"}, L"msg", [](auto& s) { EXPECT_TRUE(s.waitIcon); }},
        {{L"textWaitIcon", L"msg", L"missing.png"}, L"msg", [](auto& s) { EXPECT_FALSE(s.waitIcon); }},
        {{L"textFont", L"msg", L"missing.ttf"}, L"msg", [](auto& s) { EXPECT_TRUE(s.hasFont()); }},
    };
    for (const Case& c : cases) {
        NTextbox& box = boxNamed(c.box);
        // The state count is taken before the command, so the check below proves the newest state
        // was edited in place and no state was pushed.
        const size_t before = box.m_TextStates.size();
        runStyleCommand(c.tokens);
        // Placed after the command, this still labels every failure below with the command's text.
        SCOPED_TRACE(NHelper::ws2s(NHelper::joinTokens(c.tokens)));
        EXPECT_EQ(box.m_TextStates.size(), before) << "in play a style command changes the newest state";
        c.check(box.getCurrentTextState());
    }
}

TEST(TextCommands, TextLabels) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    // After the size, a whole number is the maximum character count and "noCam" takes the label
    // out of the camera; the rest is the text. t4 has no text left and t5's font does not load, so
    // neither exists. t6's size of 2000000 is capped.
    runScript(L"text t1 10 20 1 latin.ttf 24 'Hello world'\n"
              L"text t2 10 50 2 latin.ttf 24 5 'Hello there'\n"
              L"text t3 10 80 1 latin.ttf 24 -3 noCam plain words\n"
              L"text t4 10 80 1 latin.ttf 24 5 noCam\n"
              L"text t5 10 80 1 missing.ttf 24 lost\n"
              L"text t6 10 110 1 latin.ttf 2000000 huge\n");
    ASSERT_NE(named(L"t1"), nullptr);
    const sTextbox& t1 = boxNamed(L"t1").getCurrentTextState();
    EXPECT_EQ(t1.getString().toWideString(), L"Hello world");
    EXPECT_TRUE(t1.getStyle() & sf::Text::Bold);
    EXPECT_EQ(t1.textShadow, 1);
    EXPECT_EQ(t1.getCharacterSize(), 24u);
    EXPECT_EQ(t1.getPosition(), sf::Vector2f(10, 20));
    EXPECT_EQ(t1.maxChars, -1);
    EXPECT_TRUE(named(L"t1")->isInCamera());
    ASSERT_NE(named(L"t2"), nullptr);
    EXPECT_EQ(boxNamed(L"t2").getCurrentTextState().maxChars, 5);
    // The maximum of 5 cuts "Hello there" to "Hello".
    EXPECT_EQ(displayTextOf(qle::currentGame(), boxNamed(L"t2").getCurrentTextState()), L"Hello");
    EXPECT_EQ(named(L"t2")->getLayer(), 2);
    ASSERT_NE(named(L"t3"), nullptr);
    EXPECT_EQ(boxNamed(L"t3").getCurrentTextState().getString().toWideString(), L"plain words");
    EXPECT_EQ(boxNamed(L"t3").getCurrentTextState().maxChars, -1) << "a negative maximum means all";
    EXPECT_FALSE(named(L"t3")->isInCamera());
    EXPECT_EQ(named(L"t4"), nullptr) << "options that use up every token leave no text: the line is ignored";
    EXPECT_EQ(named(L"t5"), nullptr) << "a label whose font does not load is not registered";
    ASSERT_NE(named(L"t6"), nullptr);
    EXPECT_EQ(boxNamed(L"t6").getCurrentTextState().getCharacterSize(), 1000u) << "sizes are capped";

    // A label shows at once: drawn in the first frame.
    engine.frame();
    // t1 sits at y 20, so the lit area in the band starting at y 15 must be over 100 pixels wide
    // after one frame.
    EXPECT_GT(litArea(engine.scene(), {0, 15, 200, 30}).width, 100);
}

// A label may be only a number or a variable; it shows the variable's value whenever that changes, and a
// correct label logs no number warning.
TEST(TextCommands, NumberAndVariableLabels) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    // Logging must be on for the number warning to reach debug.txt.
    engine.state().loggingEnabled = true;
    // A bare number (n1), a lone variable (n2), quoted text (n3), unquoted text with a variable
    // (n4) and quoted text starting with a number (n5) must all be shown as text, none taken as a
    // maximum.
    runScript(L"var page = 3\n"
              L"text n1 10 20 1 latin.ttf 24 42\n"
              L"text n2 10 50 1 latin.ttf 24 {{page}}\n"
              L"text n3 10 80 1 latin.ttf 24 'Page {{page}} of 9'\n"
              L"text n4 10 110 1 latin.ttf 24 Page {{page}}\n"
              L"text n5 10 140 1 latin.ttf 24 '5 apples'\n");
    const auto shownNow = [](const wchar_t* name) {
        const auto e = named(name);
        return e ? displayTextOf(qle::currentGame(), boxNamed(name).getCurrentTextState())
                 : std::wstring(L"<none>");
    };
    EXPECT_EQ(shownNow(L"n1"), L"42");
    EXPECT_EQ(shownNow(L"n2"), L"3");
    EXPECT_EQ(shownNow(L"n3"), L"Page 3 of 9");
    EXPECT_EQ(shownNow(L"n4"), L"Page 3");
    EXPECT_EQ(shownNow(L"n5"), L"5 apples");
    // Changing page updates n2 and n4 without recreating them.
    runScript(L"var page = 4\n");
    EXPECT_EQ(shownNow(L"n2"), L"4");
    EXPECT_EQ(shownNow(L"n4"), L"Page 4");
    // A wrong number elsewhere names its token, script and line; the correct labels above warned nothing.
    runScript(L"bookmark a\nbookmark b\nbookmark c\ntextSize n1 big\n");
    // Closing the debug log first lets readFile see every line written so far.
    NHelper::OutputDebugStringN(Severity::info, L"__CLOSE_DEBUG_LOG__");
    const std::string log = qltest::readFile(engine.dir() / "debug.txt");
    const size_t warned = log.find("TOKEN NOT A NUMBER");
    EXPECT_NE(log.find("TOKEN NOT A NUMBER: 'big' script:start.txt line:4"), std::string::npos) << log;
    // A second search starting past the first hit must find nothing, so only the bad textSize line
    // warned.
    EXPECT_EQ(log.find("TOKEN NOT A NUMBER", warned + 1), std::string::npos) << log;
}

// Lines where the declaration places a number as the maximum although the label begins there: a number
// from a variable, or one that is no whole number. The option word is the camera option only before text.
TEST(TextCommands, LabelsBeginWhereTheLineAsWrittenBeginsThem) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    struct Case {
        const wchar_t* line;
        const wchar_t* shown; // nullptr: no label
        int maxChars;
        bool inCamera;
    };
    // A variable or 1.5 where a maximum could go begins the text, so a following "noCam" is plain
    // text. A whole 4 is the maximum: "noCam" then sets the camera option and "apples" is cut to
    // "appl". A lone "noCam" leaves no text and no label.
    const Case cases[] = {
        {L"text m 10 20 1 latin.ttf 24 {{page}} more pages", L"3 more pages", -1, true},
        {L"text m 10 20 1 latin.ttf 24 {{page}} noCam pages", L"3 noCam pages", -1, true},
        {L"text m 10 20 1 latin.ttf 24 1.5 apples", L"1.5 apples", -1, true},
        {L"text m 10 20 1 latin.ttf 24 4 noCam apples", L"appl", 4, false},
        {L"text m 10 20 1 latin.ttf 24 noCam", nullptr, -1, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = NHelper::ws2s(c.line);
        const std::wstring name = L"m" + std::to_wstring(++n); // a label of its own per line
        std::wstring line = c.line;
        // Index 5 is the lone "m" after "text ", so the labels are named m1 to m5 and no line
        // re-uses an earlier label.
        line.replace(5, 1, name);
        runScript(L"var page = 3\n" + line + L"\n");
        if (!c.shown) {
            EXPECT_EQ(named(name), nullptr) << what;
            continue;
        }
        ASSERT_NE(named(name), nullptr) << what;
        const sTextbox& state = boxNamed(name).getCurrentTextState();
        EXPECT_EQ(displayTextOf(qle::currentGame(), state), c.shown) << what;
        EXPECT_EQ(state.maxChars, c.maxChars) << what;
        EXPECT_EQ(named(name)->isInCamera(), c.inCamera) << what;
    }
}

TEST(TextCommands, TextboxCreatesOrReusesBoxes) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("pic.png", 4, 4, sf::Color::Red);
    auto box = engine.box(L"msg", 10, 20, 200, 50);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getNType(), NTYPE_TEXTBOX);
    EXPECT_EQ(box->getCurrentTextState().width, 200);
    EXPECT_TRUE(box->getCurrentTextState().hasFont());
    // The alpha of 0 and the hidden flag are set so the tests below can see the re-run restore
    // alpha 255 and show the box.
    box->getCurrentTextState().setFillColor(sf::Color(1, 2, 3, 0));
    box->setHidden(true);
    // The re-run gives a new position and width, a font that does not load, and noCam.
    CmdHandlers::ExecuteTextarea(qle::currentGame(), {L"textbox", L"msg", L"30", L"40", L"7", L"100", L"60",
                                                      L"missing.ttf", L"20", L"noCam"});
    ASSERT_EQ(named(L"msg"), box) << "re-used";
    const sTextbox& s = box->getCurrentTextState();
    EXPECT_EQ(s.getPosition(), sf::Vector2f(30, 40));
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.getFillColor(), sf::Color(1, 2, 3, 255));
    EXPECT_TRUE(s.hasFont()) << "a font that does not load leaves the old one";
    EXPECT_FALSE(box->isHidden());
    EXPECT_FALSE(box->isInCamera());
    EXPECT_EQ(box->getLayer(), 1) << "the layer of a re-used box stays";

    CmdHandlers::ExecuteCG(qle::currentGame(), {L"cg", L"pic", L"pic.png", L"0", L"0", L"1"});
    // A textbox line naming an existing cg leaves that entity a cg.
    CmdHandlers::ExecuteTextarea(qle::currentGame(),
                                 {L"textbox", L"pic", L"0", L"0", L"1", L"0", L"0", L"latin.ttf", L"20"});
    EXPECT_NE(named(L"pic")->getNType(), NTYPE_TEXTBOX);
    // "x" is not a number, so no box named bad is made.
    CmdHandlers::ExecuteTextarea(qle::currentGame(),
                                 {L"textbox", L"bad", L"x", L"0", L"1", L"0", L"0", L"latin.ttf", L"20"});
    EXPECT_EQ(named(L"bad"), nullptr);
}

TEST(TextCommands, TextProgressTogglesTheReadMethodInGameModeOnly) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    // A number that names no reading method changes nothing (it once became a method the frame reported as
    // an error every frame).
    const std::pair<const wchar_t*, int> steps[] = {{L"1", 1}, {L"1", 0}, {L"2", 2}, {L"0", 0},
                                                    {L"1", 1}, {L"x", 1}, {L"5", 1}, {L"-1", 1}};
    for (auto [token, expected] : steps) {
        CmdHandlers::ExecuteTextProgress(qle::currentGame(), {L"textProgress", token});
        EXPECT_EQ(readMethodNumber(engine.state().textReadMethod), expected) << NHelper::ws2s(token);
    }
    // Outside game mode the method must be automatic after the command.
    engine.state().gameMode = false;
    CmdHandlers::ExecuteTextProgress(qle::currentGame(), {L"textProgress", L"1"});
    EXPECT_EQ(engine.state().textReadMethod, qle::ReadMethod::automatic);
}

TEST(TextCommands, BacklogConfigTakesTheBoxAndLeavesNoCurrentBox) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("ball.png", 10, 10, sf::Color::White);
    engine.box(L"log", 10, 10, 300, 200);
    engine.box(L"msg", 10, 10, 300, 60);
    // log is the current box when backlogConfig takes it, so afterwards there is no current box.
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"log"});
    CmdHandlers::ExecuteBacklogConfig(qle::currentGame(),
                                      {L"backlogConfig", L"log", L"ball.png", L"300", L"10", L"100"});
    EXPECT_EQ(engine.state().curUseTextareaName.current(), L"");
    EXPECT_EQ(engine.state().backlogTextareaName.current(), L"log");
    EXPECT_EQ(named(L"log")->getNType(), NTYPE_BACKLOG_TEXTBOX);
    // The backlog's box starts hidden.
    EXPECT_FALSE(boxNamed(L"log").getCurrentTextState().visible);
    ASSERT_TRUE(engine.registry().pBacklog);
    EXPECT_EQ(engine.registry().pBacklog->attachedTextbox(), &boxNamed(L"log"));
    ASSERT_TRUE(engine.registry().pBacklog->scrollbar);
    EXPECT_EQ(engine.registry().pBacklog->scrollbar->getName(), L"_*backlog_scrollbarBall");
    EXPECT_GT(engine.registry().pBacklog->displayLines, 0);
    // Its look can still be set after backlogConfig.
    runStyleCommand({L"textSize", L"log", L"30"});
    EXPECT_EQ(boxNamed(L"log").getCurrentTextState().getCharacterSize(), 30u);

    // Another current box stays current.
    CmdHandlers::ExecuteUseTextbox(qle::currentGame(), {L"useTextbox", L"msg"});
    CmdHandlers::ExecuteBacklogConfig(qle::currentGame(),
                                      {L"backlogConfig", L"log", L"ball.png", L"300", L"10", L"100"});
    EXPECT_EQ(engine.state().curUseTextareaName.current(), L"msg");

    // Dialogue reaches both the box and the backlog; the reset command empties the backlog.
    CmdHandlers::ExecuteLine(qle::currentGame(), {}, L"\"One", true);
    CmdHandlers::ExecuteLine(qle::currentGame(), {}, L"\"Two", true);
    EXPECT_EQ(engine.registry().pBacklog->text(), L"One\n\nTwo");
    CmdHandlers::ExecuteBacklogReset(qle::currentGame(), {L"backlogReset"});
    EXPECT_EQ(engine.registry().pBacklog->text(), L"");
}

// A font with one enormous glyph (its "W", 28 em across): a label, a dialogue line at the largest size,
// vertical text and a variable's value all show the "W" as a space and keep the other letters, and the
// scene is drawn. Drawing such a glyph used to end the process. (The WARNING is checked with the pool.)
TEST(TextCommands, EnormousGlyphIsShownAsASpaceOnEveryPath) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    qltest::fs::copy_file(qltest::fs::path(QUILLANE_SOURCE_DIR) / "fuzz/corpus/font/huge-glyph.ttf",
                          engine.dir() / "Fonts/huge.ttf");
    // hp holds two W followed by a: after expansion each W shows as a space, giving "  a!".
    engine.state().variables[L"hp"] = L"WWa";
    sTextbox shown;
    std::shared_ptr<Font> font;
    ASSERT_TRUE(ResourcePool::getResource(font, L"Fonts/huge.ttf"));
    shown.setFont(font);
    shown.setString(L"{{hp}}!");
    EXPECT_EQ(prepareDisplayText(qle::currentGame(), shown), L"  a!");

    // 'Wa W' shows as " a  ": each W becomes a space and the other characters stay.
    runScript(L"text label 10 100 1 huge.ttf 40 'Wa W'\n");
    ASSERT_NE(named(L"label"), nullptr);
    EXPECT_EQ(engine.shown(L"label"), L" a  ");
    engine.frame();
    EXPECT_GT(litArea(engine.scene(), {0, 90, 200, 60}).width, 10) << "the other letters are drawn";

    // Size 1000 in a 5000 by 5000 box; "Wag" shows as " ag".
    runScript(L"textbox msg 10 10 1 5000 5000 huge.ttf 1000\nuseTextbox msg\n\"Wag\n");
    ASSERT_NE(named(L"msg"), nullptr);
    EXPECT_EQ(engine.shown(L"msg"), L" ag");
    NTextbox& box = boxNamed(L"msg");
    sTextbox& s = box.getCurrentTextState();
    // The current state is switched to vertical at size 40 before new text is pushed, so the
    // vertical path is covered. The frame that follows must finish.
    s.textVertical = true;
    s.setCharacterSize(40);
    box.pushNewText(L"aWa", 1, true);
    EXPECT_EQ(engine.shown(L"msg"), L"a a");
    engine.frame();
}

// Authors annotate dialogue: a whole-line comment or a blank line inside a text block shows nothing; the
// block goes on.
TEST(TextCommands, CommentAndBlankLinesInATextBlockShowNothing) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.box(L"msg", 10, 10, 0, 0);
    // The comment line, the empty line, the line of spaces and the indented comment add nothing,
    // so the -" continuation joins straight onto "The hill road.".
    runScript(L"useTextbox msg\n\"The hill road.\n// Scene 2: the shrine.\n\n   \n  // indented note\n"
              L"-\" On we go.\n~bookmark end\n");
    EXPECT_EQ(engine.shown(L"msg"), L"The hill road. On we go.");
}
