// Text boxes on a real window: wrapping, the letter-by-letter flow, the wait icon, vertical writing with a
// Japanese font and variables in shown text.
#include "TextboxTestSupport.h"

#include <cmath>
#include <cstdint>

#include <SFML/Graphics/Font.hpp>

using namespace qle;
using namespace enttest;
using namespace texttest;

namespace {

float widthOf(const sTextbox& s, const std::wstring& text) {
    sf::Text t(s);
    t.setString(text);
    return t.getGlobalBounds().width;
}

sTextbox stateWithFont(TextEngine& engine, int size = 20) {
    auto box = engine.box(L"probe", 0, 0, 0, 0, L"latin.ttf", size);
    return box->getCurrentTextState();
}

} // namespace

TEST(Textbox, WrappingAtLettersAndWords) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    const sTextbox base = stateWithFont(engine);
    ASSERT_TRUE(base.hasFont());
    struct Case {
        const char* what;
        bool wordWrap;
        std::wstring widthOfText; // the box is this text's width plus `extra`
        float extra;
        std::wstring text;
        std::wstring expected;
    };
    const Case cases[] = {
        {"letters wrap before the letter that reaches the width", false, L"aaaaa", 1.f, L"aaaaaaaaaaaa",
         L"aaaaa\naaaaa\naa"},
        {"words wrap at spaces", true, L"aa bb", 0.5f, L"aa bb cc dd", L"aa bb\ncc dd"},
        {"a long word stays alone on its line", true, L"a b", 1.f, L"a verylongword b",
         L"a\nverylongword\nb"},
        {"line breaks inside words", true, L"aaaaaaaa", 0.f, L"aa b\nc dd", L"aa b\nc dd"},
    };
    for (const Case& c : cases) {
        sTextbox s = base;
        s.wordWrap = c.wordWrap;
        s.width = static_cast<int32_t>(widthOf(s, c.widthOfText) + c.extra);
        ASSERT_TRUE(layoutText(s, c.text, true, true)) << c.what;
        EXPECT_EQ(s.getString().toWideString(), c.expected) << c.what;
    }

    // A line exactly as wide as the box: letter wrap breaks it, word wrap keeps it (glyph metrics are whole
    // pixels, so the widths are exact).
    {
        sTextbox letters = base, words = base;
        words.wordWrap = true;
        letters.width = static_cast<int32_t>(widthOf(base, L"abcde"));
        words.width = static_cast<int32_t>(widthOf(base, L"aa bb"));
        ASSERT_EQ(static_cast<float>(letters.width), widthOf(base, L"abcde"));
        layoutText(letters, L"abcde", true, true);
        layoutText(words, L"aa bb", true, true);
        EXPECT_EQ(letters.getString().toWideString(), L"abcd\ne");
        EXPECT_EQ(words.getString().toWideString(), L"aa bb");
    }

    // Appending continues the last line; earlier lines stay as they were.
    sTextbox s = base;
    s.width = static_cast<int32_t>(widthOf(s, L"aaaaa") + 1.f);
    layoutLetterWrap(s, L"aaaaaaa", true, true);
    layoutLetterWrap(s, L"aaaa", false, true);
    EXPECT_EQ(s.getString().toWideString(), L"aaaaa\naaaaa\na");

    // A box of limited height drops what does not fit; the backlog's box keeps everything.
    s = base;
    s.width = static_cast<int32_t>(widthOf(s, L"aaaaa") + 1.f);
    s.height = static_cast<int32_t>(base.lineSpacing());
    const std::wstring twenty(20, L'a');
    layoutLetterWrap(s, twenty, true, true);
    const std::wstring cut = s.getString().toWideString();
    EXPECT_EQ(cut.substr(0, 6), L"aaaaa\n");
    EXPECT_LT(std::count(cut.begin(), cut.end(), L'a'), 20)
        << "lines below the box are dropped: " << cut.size();
    layoutLetterWrap(s, twenty, true, false);
    EXPECT_EQ(s.getString().toWideString(), L"aaaaa\naaaaa\naaaaa\naaaaa");

    // Without a font nothing is laid out.
    sTextbox bare;
    bare.width = 50;
    EXPECT_FALSE(layoutText(bare, L"text", true, true));
    EXPECT_FALSE(layoutVertical(bare, L"text", true));
}

TEST(Textbox, FlowRevealsLettersAtItsSpeedAndAppendingContinues) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    ManualClock clock;
    auto box = engine.box(L"msg", 10, 10, 0, 0);
    sTextbox& s = box->getCurrentTextState();
    s.textSpeed = 50;
    s.textShadow = 0;
    const sf::IntRect scene = wholeScene();
    auto shownRight = [&] {
        engine.frame();
        const sf::IntRect lit = litArea(engine.scene(), scene);
        return lit.width == 0 ? 0.f : static_cast<float>(lit.left + lit.width);
    };
    auto textRight = [&](const std::wstring& text) {
        sf::Text t(box->getCurrentTextState());
        t.setString(text);
        const sf::FloatRect b = t.getGlobalBounds();
        return b.left + b.width;
    };

    box->pushNewText(L"abcdefgh", 1, true);
    EXPECT_TRUE(box->isFlowing());
    shownRight(); // the flow clock starts at the first drawn frame
    clock.now += 175;
    const float three = shownRight();
    EXPECT_NEAR(three, textRight(L"abc"), 2.f) << "175 ms at 50 ms per letter shows three letters";
    EXPECT_TRUE(box->isFlowing());
    clock.now += 1000;
    EXPECT_NEAR(shownRight(), textRight(L"abcdefgh"), 2.f);
    EXPECT_FALSE(box->isFlowing());

    // Appending while a flow runs keeps the letters already shown and continues from them.
    box->pushNewText(L"abcd", 2, true);
    shownRight();
    clock.now += 110;
    EXPECT_NEAR(shownRight(), textRight(L"ab"), 2.f);
    box->pushNewText(L"efgh", 3, false);
    EXPECT_NEAR(shownRight(), textRight(L"ab"), 2.f) << "appending does not restart the shown letters";
    clock.now += 100;
    EXPECT_NEAR(shownRight(), textRight(L"abcd"), 2.f);

    // Appending after the flow ended reveals only the new letters.
    clock.now += 1000;
    shownRight();
    box->pushNewText(L"ij", 4, false);
    EXPECT_NEAR(shownRight(), textRight(L"abcdefgh"), 2.f);

    // A click completes the text at once.
    box->pushNewText(L"abcdefgh", 5, true);
    shownRight();
    clock.now += 60;
    box->stopFlow();
    EXPECT_NEAR(shownRight(), textRight(L"abcdefgh"), 2.f);
}

TEST(Textbox, WaitIconBlinksAfterTheLastLetter) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    ManualClock clock;
    engine.image("icon.png", 8, 8, sf::Color(0, 255, 0));
    engine.state().sysWaitInputIcon = L"icon.png";
    auto box = engine.box(L"msg", 10, 10, 0, 0);
    engine.state().curUseTextareaName.set(L"msg", false);
    box->getCurrentTextState().textSpeed = 0;
    box->pushNewText(L"Wait", 1, true);
    const sf::FloatRect text = [&] {
        sf::Text t(box->getCurrentTextState());
        return t.getGlobalBounds();
    }();
    auto iconArea = [&] {
        engine.frame();
        const sf::Image img = engine.scene();
        sf::IntRect green;
        int left = 1000, right = -1, top = 1000, bottom = -1;
        for (unsigned y = 0; y < TestEngine::H; ++y)
            for (unsigned x = 0; x < TestEngine::W; ++x)
                if (img.getPixel(x, y) == sf::Color(0, 255, 0)) {
                    left = std::min(left, int(x)), right = std::max(right, int(x));
                    top = std::min(top, int(y)), bottom = std::max(bottom, int(y));
                }
        if (right >= 0) green = {left, top, right - left + 1, bottom - top + 1};
        return green;
    };
    ASSERT_NE(systemWaitIcon(qle::currentGame()), nullptr);
    const sf::IntRect shown = iconArea();
    ASSERT_EQ(shown.width, 8) << "the icon is drawn once the text is complete";
    EXPECT_NEAR(shown.left, text.left + text.width, 1.5f) << "right after the last letter";
    EXPECT_NEAR(shown.top + shown.height, text.top + text.height, 1.5f) << "on the text's bottom line";
    clock.now += 499;
    EXPECT_EQ(iconArea().width, 8);
    clock.now += 1;
    EXPECT_EQ(iconArea().width, 0) << "hidden from 500 ms";
    clock.now += 500;
    EXPECT_EQ(iconArea().width, 8) << "shown again from 1000 ms";

    // Not the box in use: no icon.
    engine.state().curUseTextareaName.set(L"other", false);
    EXPECT_EQ(iconArea().width, 0);
}

TEST(Textbox, VerticalJapaneseTextRunsInColumnsRightToLeft) {
    REQUIRE_DISPLAY();
    if (!qltest::fs::exists(kJapaneseFont)) GTEST_SKIP() << "fonts-vlgothic is not installed";
    TextEngine engine(true);
    ManualClock clock;
    auto box = engine.box(L"tate", 40, 20, 200, 150, L"jp.ttf", 24);
    sTextbox& s = box->getCurrentTextState();
    s.textVertical = true;
    s.textSpeed = 0;
    s.textShadow = 0;
    box->pushNewText(L"「あ」いう\nえお。か", 1, true);
    const sTextbox& laid = box->getCurrentTextState();
    ASSERT_EQ(laid.vert_lines.size(), 2u);
    const auto& first = laid.vert_lines[0];
    const auto& second = laid.vert_lines[1];
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 4u);
    sf::Text pen = verticalLetterPen(laid);
    auto boundsOf = [&pen](const qle::TextColumns::Letter& letter) {
        placeLetter(pen, letter);
        return pen.getGlobalBounds();
    };
    const sf::FloatRect firstBounds = boundsOf(first.front());
    const sf::FloatRect lastBounds = boundsOf(second.back());
    EXPECT_GT(firstBounds.left, lastBounds.left + 20) << "the second column is left of the first";
    EXPECT_GT(firstBounds.left + firstBounds.width, 200.f) << "the first column starts at the right edge";
    EXPECT_LE(firstBounds.left + firstBounds.width, 40.f + 200.f + 1.f);
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_GT(first[i].getPosition().y, first[i - 1].getPosition().y - 0.5f)
            << "letters go down the column";
    EXPECT_EQ(first[0].getRotation(), 90.f) << "opening bracket turned";
    EXPECT_EQ(first[2].getRotation(), 90.f) << "closing bracket turned";
    EXPECT_EQ(first[1].getRotation(), 0.f);

    // Question and exclamation marks, half or full width, sit in the middle of the column.
    box->pushNewText(L"縦！縦?縦？", 2, true);
    const auto& marks = box->getCurrentTextState().vert_lines[0];
    ASSERT_EQ(marks.size(), 6u);
    auto centreX = [&boundsOf](const qle::TextColumns::Letter& t) {
        const sf::FloatRect b = boundsOf(t);
        return b.left + b.width / 2.f;
    };
    for (size_t i = 1; i < marks.size(); i += 2)
        EXPECT_NEAR(centreX(marks[i]), centreX(marks[0]), 2.f) << "mark " << i;

    // A period after a letter is pulled up by three quarters of a letter.
    box->pushNewText(L"あ.", 2, true);
    const auto& col = box->getCurrentTextState().vert_lines[0];
    ASSERT_EQ(col.size(), 2u);
    const float gap = float(int(24 * 0.25f));
    EXPECT_FLOAT_EQ(col[1].getPosition().y - col[0].getPosition().y, 24 + gap - float(int(24 * 0.75f)) + 0.f);

    // Drawn, the letters stay inside the box and fill it from the right.
    box->pushNewText(L"「あ」いう\nえお。か", 3, true);
    engine.frame();
    const sf::IntRect lit = litArea(engine.scene(), wholeScene());
    ASSERT_GT(lit.width, 0);
    EXPECT_GE(lit.left, 40 - 2);
    EXPECT_LE(lit.left + lit.width, 40 + 200 + 2);
    EXPECT_GT(lit.left + lit.width, 40 + 200 - 24 - 4) << "first column at the right edge";
}

// Style commands push a copy of the text state each: the letters of vertical text are shared by the copies
// (a long line and a few dozen commands once took gigabytes) until a copy changes its own letters.
TEST(Textbox, PushedVerticalStatesShareTheirLettersUntilOneChanges) {
    REQUIRE_DISPLAY();
    TextEngine engine(false); // edit mode: every push at a new line appends a state
    engine.setLine(1);
    auto box = engine.box(L"tate", 0, 0, 200, 100);
    box->getCurrentTextState().textVertical = true;
    std::wstring line;
    for (int i = 0; i < 2000; ++i)
        line += static_cast<wchar_t>(L'a' + i % 26);
    layoutVertical(box->getCurrentTextState(), line, true);
    const sTextbox& first = box->getCurrentTextState();
    ASSERT_FALSE(first.vert_lines.empty()) << "the text was not laid out vertically";
    const size_t letters = first.vert_lines[0].size();
    ASSERT_GT(letters, 0u);
    const size_t before = box->m_TextStates.size();
    for (int n = 2; n < 42; ++n) {
        engine.setLine(n);
        box->pushNewTextState(n)->setFillColor(sf::Color(static_cast<sf::Uint8>(n), 0, 0));
    }
    ASSERT_EQ(box->m_TextStates.size(), before + 40);
    const sTextbox& firstNow = box->m_TextStates.map().at(box->m_TextStates.lastLine() - 40);
    for (const auto& [key, state] : box->m_TextStates) {
        if (key >= box->m_TextStates.lastLine() - 40) {
            EXPECT_TRUE(state.vert_lines.sharedWith(firstNow.vert_lines)) << "state of line " << key;
        }
    }

    // The newest state lays out other text: the older states keep theirs.
    layoutVertical(box->getCurrentTextState(), L"xyz", true);
    EXPECT_EQ(box->getCurrentTextState().vert_lines[0].size(), 3u);
    EXPECT_EQ(firstNow.vert_lines[0].size(), letters);
    EXPECT_EQ(firstNow.vert_lines[0][0].getString(), sf::String(L"a"));
}

// The editor keeps a state per line to move back through; in play only the newest state is ever read, so
// pages change it in place: a long play must not grow the box's history by a state a page.
TEST(Textbox, InPlayPagesChangeOneStateAndTheEditorsStatesStay) {
    REQUIRE_DISPLAY();
    TextEngine engine(false);
    engine.setLine(1);
    auto box = engine.box(L"msg", 0, 0, 400, 100);
    engine.setLine(2);
    box->pushNewText(L"written at line two", 2, true);
    engine.setLine(3);
    box->pushNewText(L"written at line three", 3, true);
    const size_t editStates = box->m_TextStates.size();
    ASSERT_GE(editStates, 2u);

    engine.state().gameMode = true; // a test play from line 3
    engine.state().gameModeLine = 3;
    for (int page = 1; page <= 500; ++page)
        box->pushNewText(L"page " + std::to_wstring(page), 3 + page, true);
    EXPECT_EQ(box->m_TextStates.size(), editStates + 1);
    EXPECT_EQ(engine.shown(L"msg"), L"page 500");
    box->pushNewText(L" goes on", 504, false);
    EXPECT_EQ(engine.shown(L"msg"), L"page 500 goes on");
    EXPECT_EQ(box->m_TextStates.map().at(3).getString().toWideString(), L"written at line three");
    EXPECT_EQ(box->m_TextStates.map().at(2).getString().toWideString(), L"written at line two");
}

// A box as wide as the 32-bit range: a long line never wraps. Measured letter by letter from the start of
// the line each time, this took minutes (40,000 letters); it is laid out as it is typed.
TEST(Textbox, ALongLineInAVeryWideBoxIsLaidOutOnce) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    auto box = engine.box(L"wide", 0, 0, 100, 100);
    sTextbox& s = box->getCurrentTextState();
    s.width = INT32_MAX;
    std::wstring letters, words;
    for (int i = 0; i < 40000; ++i)
        letters += static_cast<wchar_t>(L'a' + i % 26);
    for (int i = 0; i < 8000; ++i)
        words += L"word ";
    ASSERT_TRUE(layoutLetterWrap(s, letters, true, false));
    EXPECT_EQ(s.getString().toWideString(), letters);
    ASSERT_TRUE(layoutWordWrap(s, words, true, false));
    EXPECT_EQ(s.getString().toWideString(), words);
}

// Script numbers at the ends of the 32-bit range: vertical layout must not overflow (the sanitizer build
// checks it) and every letter gets a real position.
TEST(Textbox, VerticalLayoutWithExtremeSizesStaysInRange) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    auto box = engine.box(L"tall", 10, 10, 200, 100);
    sTextbox& s = box->getCurrentTextState();
    struct Case {
        int32_t width;
        int32_t lineSize;
        int32_t height;
    };
    const Case cases[] = {{200, INT32_MAX, 0},
                          {200, -INT32_MAX, 0},
                          {INT32_MIN, -1, 0},
                          {INT32_MAX, INT32_MAX, 30},
                          {INT32_MIN, INT32_MIN, 1}};
    for (const Case& c : cases) {
        s.width = c.width;
        s.textLineSize = c.lineSize;
        s.height = c.height;
        ASSERT_TRUE(layoutVertical(s, L"ab\ncd\nef\ngh", true));
        EXPECT_GE(s.vert_lines.size(), 4u);
        for (const auto& column : s.vert_lines)
            for (const qle::TextColumns::Letter& letter : column) {
                EXPECT_TRUE(std::isfinite(letter.getPosition().x));
                EXPECT_TRUE(std::isfinite(letter.getPosition().y));
            }
    }
}

TEST(Textbox, AlignmentLineSizeShadowAndSkinWhenDrawn) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.image("skin.png", 40, 20, sf::Color(0, 0, 255));
    auto box = engine.box(L"msg", 20, 20, 200, 0);
    sTextbox& s = box->getCurrentTextState();
    s.textSpeed = 0;
    s.textShadow = 0;
    box->pushNewText(L"wide line\nab", 1, true);
    auto lit = [&](sf::IntRect area) {
        engine.frame();
        return litArea(engine.scene(), area);
    };
    const sf::IntRect left = lit(wholeScene());
    EXPECT_NEAR(left.left, 20, 3);

    box->getCurrentTextState().textAlignment = 1; // right: every line ends at the box's right edge
    const sf::IntRect secondLineRight = lit({0, 20 + int(s.lineSpacing()), int(TestEngine::W), 30});
    EXPECT_NEAR(secondLineRight.left + secondLineRight.width, 220, 3);
    box->getCurrentTextState().textAlignment = 2; // middle
    const sf::IntRect secondLineMiddle = lit({0, 20 + int(s.lineSpacing()), int(TestEngine::W), 30});
    EXPECT_NEAR(secondLineMiddle.left + secondLineMiddle.width / 2.f, 120, 3);

    box->getCurrentTextState().textAlignment = 0;
    box->getCurrentTextState().textLineSize = 60;
    const sf::IntRect spaced = lit(wholeScene());
    EXPECT_NEAR(spaced.height, left.height + 60 - s.lineSpacing(), 3) << "lines 60 px apart";

    // A red shadow around the letters, and the skin behind the text with the text's alpha.
    box->getCurrentTextState().textLineSize = -1;
    box->getCurrentTextState().setShadow(1, sf::Color(255, 0, 0));
    box->getCurrentTextState().loadSkin(qle::currentGame(), L"skin.png", 200, 150);
    engine.frame();
    const sf::Image img = engine.scene();
    int red = 0;
    for (unsigned y = 15; y < 70; ++y)
        for (unsigned x = 15; x < 230; ++x)
            red += img.getPixel(x, y) == sf::Color(255, 0, 0);
    EXPECT_GT(red, 20) << "shadow drawn in its colour";
    EXPECT_EQ(img.getPixel(210, 160), sf::Color(0, 0, 255)) << "skin";
    box->getCurrentTextState().setFillColor(sf::Color(255, 255, 255, 0));
    engine.frame();
    EXPECT_EQ(engine.scene().getPixel(210, 160), sf::Color::Black) << "a transparent text hides its skin too";
}

TEST(Textbox, VariablesAreShownWithTheirValuesInGameModeOnly) {
    REQUIRE_DISPLAY();
    for (bool game : {true, false}) {
        TextEngine engine(game);
        engine.state().variables[L"hp"] = L"7";
        engine.state().variables[L"mp"] = L"12";
        sTextbox s;
        s.setString(L"hp {{hp}}{{ mp }} {{unclosed");
        EXPECT_EQ(prepareDisplayText(qle::currentGame(), s),
                  game ? L"hp 712 {{unclosed" : L"hp {{hp}}{{ mp }} {{unclosed");
        EXPECT_EQ(s.getString().toWideString(), L"hp {{hp}}{{ mp }} {{unclosed")
            << "the state keeps the braces";
        s.maxChars = 4;
        EXPECT_EQ(prepareDisplayText(qle::currentGame(), s), game ? L"hp 712 {{unclosed" : L"hp {")
            << "an unclosed reference stops the preparation before the cut";
        s.setString(L"hp {{hp}}{{ mp }}");
        EXPECT_EQ(prepareDisplayText(qle::currentGame(), s), game ? L"hp 7" : L"hp {");
    }
}

TEST(Textbox, VerticalVariablesAreLaidOnTheShownCopyOnly) {
    REQUIRE_DISPLAY();
    TextEngine engine(true);
    engine.state().variables[L"hp"] = L"7";
    auto box = engine.box(L"tate", 40, 20, 200, 0, L"latin.ttf", 20); // columns of any length
    box->getCurrentTextState().textVertical = true;
    box->pushNewText(L"hp{{hp}}!\nnext", 1, true);
    auto columnText = [](const sTextbox& s, size_t b) {
        std::wstring text;
        for (const qle::TextColumns::Letter& letter : s.vert_lines[b])
            text += letter.getString().toWideString();
        return text;
    };
    sTextbox shown = box->getCurrentTextState();
    prepareDisplayText(qle::currentGame(), shown);
    EXPECT_EQ(columnText(shown, 0), L"hp7!");
    EXPECT_EQ(columnText(shown, 1), L"next");
    EXPECT_EQ(columnText(box->getCurrentTextState(), 0), L"hp{{hp}}!") << "the state keeps the reference";
    engine.state().variables[L"hp"] = L"42";
    shown = box->getCurrentTextState();
    prepareDisplayText(qle::currentGame(), shown);
    EXPECT_EQ(columnText(shown, 0), L"hp42!");
}

TEST(Textbox, EditModeStatesFollowTheEditorLine) {
    REQUIRE_DISPLAY();
    TextEngine engine(false);
    engine.setLine(3);
    auto box = engine.box(L"msg", 0, 0, 0, 0);
    engine.setLine(5);
    box->pushNewText(L"five", 5, true);
    engine.setLine(8);
    box->pushNewText(L"eight", 8, true);
    EXPECT_EQ(engine.shown(L"msg"), L"eight");
    engine.setLine(6);
    box->Update();
    EXPECT_EQ(engine.shown(L"msg"), L"five") << "the editor went back before line 8";
    EXPECT_EQ(box->getCreatedLine(), 3);
}
