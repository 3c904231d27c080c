// Speaker lines: a character declared once speaks its lines (KEY "text) with the marks of quote lines, its
// name goes to the name label and the backlog, narration hides the name box in a game with characters, and a
// game without characters reads such a line as it always did.
#include "host/Games.h"
#include "../entities/TextboxTestSupport.h"

#include "commands/CharacterCommands.h"
#include "entities/Backlog.h"
#include "script/NParser.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;
using namespace texttest;

namespace {

void runScript(const std::wstring& text) {
    auto parser = qle::currentGame().MainParser();
    parser->setScriptText(L"start.txt", text, true);
    parser->ReadScript(-1);
}

std::wstring speakerName() {
    const auto& vars = qle::currentGame().SysVars()->variables;
    const auto found = vars.find(L"backlogName");
    return found == vars.end() ? L"<unset>" : found->second;
}

// The brightest pixel of an area: its colour tells which look drew there.
sf::Color brightest(const sf::Image& image, sf::IntRect area) {
    sf::Color best = sf::Color::Black;
    for (int y = area.top; y < area.top + area.height; ++y)
        for (int x = area.left; x < area.left + area.width; ++x) {
            const sf::Color c = image.getPixel(unsigned(x), unsigned(y));
            if (c.r + c.g + c.b > best.r + best.g + best.b) best = c;
        }
    return best;
}

} // namespace

// Each line as the box shows it and the name it is shown under; the text comes from the line as written, so
// quotes and apostrophes inside it stay (a helper taking the text as an argument cut it at an apostrophe).
TEST(CharacterCommands, SpeakerLinesShowTheirTextWithTheMarksOfQuoteLines) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.box(L"msg", 10, 10, 0, 0);
    runScript(L"useTextbox msg\ncharacter Mina 'Mina Sato' colour=#FFC0C0 voice=mina_ language=ja\n"
              L"character moveGuy 'Guy'\n");
    const Character* mina = engine.state().characters.find(L"Mina");
    ASSERT_TRUE(mina);
    EXPECT_EQ(mina->name, L"Mina Sato");
    EXPECT_TRUE(mina->hasColour);
    EXPECT_EQ(mina->colour, sf::Color(255, 192, 192));
    EXPECT_EQ(mina->voicePrefix, L"mina_");
    EXPECT_EQ(mina->language, "ja");
    struct Case {
        std::wstring script;
        std::wstring shown;
        std::wstring name;
    };
    const Case cases[] = {
        {L"Mina \"Morning!", L"Morning!", L"Mina Sato"},
        {L"Mina \"Don't ' go.'", L"Don't ' go.'", L"Mina Sato"},
        {L"Mina \"She said \"hi\" twice", L"She said \"hi\" twice", L"Mina Sato"},
        {L"Mina \"..Well", L"\n\nWell", L"Mina Sato"},
        {L"Mina \"\\...Well", L"...Well", L"Mina Sato"},
        {L"Mina \"one\\ntwo\\c", L"one\ntwo", L"Mina Sato"},
        {L"Mina    \"spaced  words", L"spaced  words", L"Mina Sato"},
        {L"moveGuy \"A key may start like a command", L"A key may start like a command", L"Guy"},
        {L"\"Narration.", L"Narration.", L""},
        {L"~Mina \"After a tilde", L"After a tilde", L"Mina Sato"},
        // A text block opened by a character is spoken by it until its ~ line; the ~ line is read alone.
        {L"Mina \"First\n\"Second\n-\" goes on", L"Second goes on", L"Mina Sato"},
        {L"Mina \"First\n~\"Narration again", L"Narration again", L""},
    };
    for (const Case& c : cases) {
        runScript(L"~//\n" + c.script + L"\n");
        EXPECT_EQ(engine.shown(L"msg"), c.shown) << NHelper::ws2s(c.script);
        EXPECT_EQ(speakerName(), c.name) << NHelper::ws2s(c.script);
    }
}

// A speaker line waits as a quote line does: with auto-wait on, unless it ends in \c; \w always.
TEST(CharacterCommands, SpeakerLinesWaitAsQuoteLinesDo) {
    REQUIRE_DISPLAY();
    struct Case {
        const wchar_t* autoWait;
        std::wstring line;
        bool waits;
    };
    const Case cases[] = {
        {L"on", L"Mina \"plain", true},
        {L"on", L"Mina \"mark\\c", false},
        {L"off", L"Mina \"plain", false},
        {L"off", L"Mina \"mark\\w", true},
    };
    for (const Case& c : cases) {
        TextEngine engine(true);
        engine.box(L"msg", 10, 10, 0, 0);
        runScript(L"useTextbox msg\ncharacter Mina 'Mina'\ntextAutoWait " + std::wstring(c.autoWait) + L"\n");
        qle::currentGame().CurParser()->setState(PARSE_CONT);
        qle::currentGame().CurParser()->RunTriggeredLine(c.line);
        EXPECT_EQ(qle::currentGame().CurParser()->getState() == PARSE_FIN, c.waits)
            << NHelper::ws2s(c.autoWait) << " " << NHelper::ws2s(c.line);
    }
}

// The backlog puts the speaker's name above each of its lines, and narration under no name.
TEST(CharacterCommands, TheBacklogShowsEachLineUnderItsSpeaker) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("ball.png", 10, 10, sf::Color::White);
    engine.box(L"log", 10, 10, 300, 200);
    engine.box(L"msg", 10, 10, 300, 60);
    runScript(L"backlogConfig log ball.png 300 10 100\nuseTextbox msg\ncharacter Mina 'Mina'\n"
              L"character Ren 'Ren'\nMina \"One\n\"Two\n~Ren \"Three\n~\"Four\n");
    ASSERT_TRUE(engine.registry().pBacklog);
    EXPECT_EQ(engine.registry().pBacklog->text(), L"Mina\nOne\n\nMina\nTwo\n\nRen\nThree\n\nFour");
}

// The name box of a game with characters: the label showing {{backlogName}} and the frame named by nameFrame
// are drawn while a character speaks (the label in the character's colour) and hidden in narration. A game
// that declares no character draws them whatever the line, as it always did.
TEST(CharacterCommands, NarrationHidesTheNameBoxOfAGameWithCharacters) {
    REQUIRE_DISPLAY();
    for (const bool characters : {true, false}) {
        TextEngine engine(true);
        engine.image("frame.png", 100, 30, sf::Color(0, 0, 200));
        engine.box(L"msg", 10, 100, 300, 60);
        runScript(L"useTextbox msg\ncg nameFrame frame.png 0 0 1\nnameFrame nameFrame\n"
                  L"text nameLabel 10 2 2 latin.ttf 20 {{backlogName}}\nvar backlogName = 'Ren'\n" +
                  std::wstring(characters ? L"character Mina 'Mina' colour=#FF0000\n" : L"") +
                  std::wstring(characters ? L"Mina \"Hello\n" : L"\"Hello\n"));
        engine.frame();
        const sf::Color speaking = brightest(engine.scene(), {0, 0, 100, 30});
        EXPECT_EQ(engine.scene().getPixel(95, 25), sf::Color(0, 0, 200)) << "the frame is drawn";
        if (characters) {
            EXPECT_GT(speaking.r, 200) << "the name in the character's colour";
            EXPECT_LT(speaking.g, 60);
        }
        runScript(L"~//\n\"A breeze.\n");
        engine.frame();
        if (characters) {
            EXPECT_EQ(brightest(engine.scene(), {0, 0, 100, 30}), sf::Color::Black) << "no name box";
            EXPECT_EQ(speakerName(), L"");
        } else {
            EXPECT_EQ(engine.scene().getPixel(95, 25), sf::Color(0, 0, 200)) << "the frame stays";
            EXPECT_GT(brightest(engine.scene(), {0, 0, 100, 30}).g, 200) << "the label shows Ren, in white";
            EXPECT_EQ(speakerName(), L"Ren") << "a quote line leaves the variable alone";
        }
    }
}

// Without a declaration a key before a quote is no command, as before; declarations with a key or option
// they cannot take are refused or lose that option, with the reason logged.
TEST(CharacterCommands, UndeclaredKeysAndBadDeclarations) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.state().loggingEnabled = true;
    engine.box(L"msg", 10, 10, 0, 0);
    runScript(L"useTextbox msg\n\"Before\n~Mina \"Hello\n");
    EXPECT_EQ(engine.shown(L"msg"), L"Before") << "no character: an unknown command";
    runScript(L"character Mi.na 'Mina'\ncharacter Ren 'Ren' colour=red voice=../x language=j!p size=3\n");
    EXPECT_FALSE(engine.state().characters.find(L"Mi.na"));
    const Character* ren = engine.state().characters.find(L"Ren");
    ASSERT_TRUE(ren);
    EXPECT_FALSE(ren->hasColour);
    EXPECT_EQ(ren->voicePrefix, L"");
    EXPECT_EQ(ren->language, "");
    NHelper::OutputDebugStringN(Severity::info, L"__CLOSE_DEBUG_LOG__");
    const std::string log = qltest::readFile(engine.dir() / "debug.txt");
    for (const char* said :
         {"ERROR. (character) 'Mi.na'", "colour 'red' is not a colour", "voice prefix '../x' names a folder",
          "language 'j!p' is no language name", "unknown option 'size'"})
        EXPECT_NE(log.find(said), std::string::npos) << said;
    // A voice line named by a character plays the file after its prefix; other names play the file.
    runScript(L"character Mina 'Mina' voice=mina_\n");
    EXPECT_EQ(CmdHandlers::voiceFileOf(qle::currentGame(), L"Mina", L"001.ogg"), L"mina_001.ogg");
    EXPECT_EQ(CmdHandlers::voiceFileOf(qle::currentGame(), L"v1", L"001.ogg"), L"001.ogg");
}
