// A small game through the engine's own frame loop: a text box and three dialogue lines. Pixels read back
// from the scene show the text flowing in inside the box and nowhere else, then the whole line and the
// wait icon at its end; each click-equivalent read moves to the next line, and the backlog keeps them all.
#include "host/Games.h"
#include "TextboxTestSupport.h"

#include "play/Play.h"
#include "script/NParser.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;
using namespace texttest;

namespace {

const sf::Color kIconGreen(0, 255, 0);
const sf::IntRect kBox(20, 150, 280, 60);

// Runs engine frames over ms of the engine clock, then returns the scene the last one drew.
sf::Image advance(TestEngine& engine, ManualClock& clock, int ms) {
    for (int passed = 0; passed < ms; passed += 15) {
        clock.now += 15;
        qle::play::UpdateEngine(qle::currentGame(), true, false);
    }
    return engine.engineScene();
}

bool contains(const sf::IntRect& outer, const sf::IntRect& inner) {
    return inner.left >= outer.left && inner.top >= outer.top &&
           inner.left + inner.width <= outer.left + outer.width &&
           inner.top + inner.height <= outer.top + outer.height;
}

int countColour(const sf::Image& image, sf::Color colour) {
    int n = 0;
    for (unsigned y = 0; y < image.getSize().y; ++y)
        for (unsigned x = 0; x < image.getSize().x; ++x)
            n += image.getPixel(x, y) == colour;
    return n;
}

float textRight(const std::wstring& text) {
    sf::Text t(static_cast<NTextbox&>(*named(L"msg")).getCurrentTextState());
    t.setString(text);
    const sf::FloatRect b = t.getGlobalBounds();
    return b.left + b.width;
}

} // namespace

TEST(TextboxScene, ThreeDialogueLinesFlowInsideTheBox) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    ManualClock clock;
    engine.image("icon.png", 8, 8, kIconGreen);
    engine.state().sysWaitInputIcon = L"icon.png";
    engine.image("ball.png", 6, 6, sf::Color::White);
    auto parser = qle::currentGame().MainParser();
    parser->setScriptText(L"start.txt",
                          L"textbox log 10 10 1 300 120 latin.ttf 14\n"
                          L"backlogConfig log ball.png 310 10 100\n"
                          L"textbox msg 20 150 1 280 60 latin.ttf 18\n"
                          L"textSpeed msg 20\n"
                          L"textShadow msg 0\n"
                          L"useTextbox msg\n"
                          L"textAutoWait on\n"
                          L"\"Hello there, reader\n"
                          L"\"Second line\\nand its end\n"
                          L"\"Third and last\n",
                          true);
    parser->ReadScript(-1);
    ASSERT_EQ(parser->getState(), PARSE_FIN) << "the first dialogue line waits for the reader";
    ASSERT_EQ(engine.shown(L"msg"), L"Hello there, reader");

    const std::wstring lines[] = {L"Hello there, reader", L"Second line\nand its end", L"Third and last"};
    for (const std::wstring& line : lines) {
        SCOPED_TRACE(NHelper::ws2s(line));
        const std::wstring lastLine =
            line.substr(line.rfind(L'\n') == std::wstring::npos ? 0 : line.rfind(L'\n') + 1);
        const sf::Image early = advance(engine, clock, 90); // about 4 of the letters at 20 ms each
        const sf::IntRect partial = litArea(early, wholeScene());
        ASSERT_GT(partial.width, 0) << "the flow has begun";
        EXPECT_LT(partial.left + partial.width, textRight(line.substr(0, 8)))
            << "only the first letters so far";
        EXPECT_EQ(countColour(early, kIconGreen), 0) << "no wait icon while the text flows";

        const sf::Image done = advance(engine, clock, 20 * int(line.size()) + 60);
        const sf::IntRect all = litArea(done, wholeScene());
        EXPECT_TRUE(contains(kBox, all)) << "text and icon stay inside the box: lit " << all.left << ","
                                         << all.top << " " << all.width << "x" << all.height;
        const sf::IntRect text = litArea(done, {kBox.left, kBox.top, kBox.width - 10, kBox.height});
        const int icons = countColour(done, kIconGreen);
        EXPECT_EQ(icons, 64) << "the wait icon is shown once the line is complete";
        // The icon follows the last letter of the last line.
        const sf::IntRect icon = litArea(done, {int(textRight(lastLine)) - 2, kBox.top, 14, kBox.height});
        EXPECT_GT(icon.width, 0);
        EXPECT_GE(text.width, int(textRight(line.substr(0, line.find(L'\n')))) - kBox.left - 4);
        EXPECT_EQ(parser->getState(), PARSE_FIN);
        parser->ReadScript(-1); // what a click does once the text is complete
    }
    ASSERT_TRUE(engine.registry().pBacklog);
    EXPECT_EQ(engine.registry().pBacklog->text(),
              L"Hello there, reader\n\nSecond line\nand its end\n\nThird and last");
}

// A game with no wait icon at all: the box waits without one, and the log says so once, not on every frame
// of every wait (a reader who lingers would otherwise fill debug.txt).
TEST(TextboxScene, AWaitWithNoIconIsReportedOnce) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    ManualClock clock;
    engine.state().loggingEnabled = true;
    engine.state().sysWaitInputIcon.clear();
    auto parser = qle::currentGame().MainParser();
    parser->setScriptText(L"start.txt",
                          L"textbox msg 20 150 1 280 60 latin.ttf 18\n"
                          L"textSpeed msg 1\n"
                          L"useTextbox msg\n"
                          L"\"First\n"
                          L"\"Second\n",
                          true);
    parser->ReadScript(-1);
    ASSERT_EQ(parser->getState(), PARSE_FIN);
    advance(engine, clock, 1500); // about a hundred frames waiting with the line complete
    parser->ReadScript(-1);
    ASSERT_EQ(engine.shown(L"msg"), L"Second");
    advance(engine, clock, 1500);

    NHelper::OutputDebugStringN(Severity::info, L"__CLOSE_DEBUG_LOG__");
    const std::string log = qltest::readFile(engine.dir() / "debug.txt");
    size_t reports = 0;
    for (size_t at = log.find("user input icon pSprite == nullptr"); at != std::string::npos;
         at = log.find("user input icon pSprite == nullptr", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u);
}
