// Buttons and sliders made by their commands, in-process: which lines make a button and with which action,
// re-use by name, slider values against Config.xml and variables, and the alpha mask of ignoreTrans.
#include "host/Games.h"
#include "EntityTestSupport.h"

#include <sys/stat.h>

#include "commands/CmdHandlers.h"
#include "entities/AlphaMask.h"
#include "entities/Button.h"
#include "entities/Textbox.h"
#include "entities/Trackbar.h"
#include "services/ConfigStore.h"
#include "support/NHelper.h"

using namespace qle;
using namespace enttest;

namespace {

// Tokenizes the line and dispatches on its first word: "trackbar" goes to ExecuteTrackbar, any
// other word to ExecuteButton, with the sysButton flag true only for exactly "sysButton". Callers
// must pass a line with at least one token, since tokens[0] is read without a check.
void run(const std::wstring& line) {
    const auto tokens = NHelper::tokenize(line);
    if (tokens[0] == L"trackbar")
        CmdHandlers::ExecuteTrackbar(qle::currentGame(), tokens);
    else
        CmdHandlers::ExecuteButton(qle::currentGame(), tokens, tokens[0] == L"sysButton", L"");
}

// Returns the entity as an NButton only when its type is button or sysButton. A missing name or
// any other type gives nullptr, so a test can tell whether a line made a button.
std::shared_ptr<NButton> button(const std::wstring& name) {
    const EntityPtr e = named(name);
    return e && (e->getNType() == NTYPE_BUTTON || e->getNType() == NTYPE_SYSBUTTON)
               ? std::static_pointer_cast<NButton>(e)
               : nullptr;
}

// One table row: the command line, whether a button named b should exist afterwards, the expected
// trigger type and the expected onClick text.
struct ButtonCase {
    const wchar_t* line;
    bool made;
    int trigger;
    const wchar_t* onClick;
};

TEST(ButtonCommand, LinesMakeButtonsWithTheirActions) {
    REQUIRE_DISPLAY();
    const ButtonCase cases[] = {
        {L"button b red.png 100 200 5 saveslot 3", true, TRIGGER_SAVESLOT, L""},
        {L"button b red.png 1 2 3 jump chapter2", true, TRIGGER_EXEC, L"jump chapter2"},
        {L"button b red.png 1 2 3 textProgress 1", true, TRIGGER_TEXTPROGRESS, L"textProgress 1"},
        {L"button b red.png 1 2 3 msgvar yes", true, TRIGGER_MSGVAR, L""},
        {L"button b red.png 1 2 3 open www.example.org", true, TRIGGER_OPEN, L""},
        {L"button b red.png 1 2 3", true, TRIGGER_NONE, L""},
        {L"button 7 red.png 1 2 3", false, 0, L""},                         // the first number is the name
        {L"button b red.png red.png red.png red.png 1 2 3", false, 0, L""}, // four images
        {L"button b red.png 1 2 3 saveslot", false, 0, L""},                // operand missing
        {L"button b red.png 1 2 3 screen full", false, 0, L""},             // operand not a number
        {L"button b missing.png 1 2 3", false, 0, L""},                     // image does not load
        {L"button b 1 2 3", false, 0, L""},                                 // "none" before btnBasicRes
    };
    // Each row gets a fresh engine, so the name b and the input list start empty. Otherwise a b
    // left by an earlier row would satisfy a row that must fail.
    for (const ButtonCase& c : cases) {
        TestEngine engine(true);
        engine.image("red.png", 10, 10, sf::Color::Red);
        run(c.line);
        const auto b = button(L"b");
        const std::string line = NHelper::ws2s(c.line);
        // ASSERT stops at the first wrong row; the streamed line names which one it was.
        ASSERT_EQ(b != nullptr, c.made) << line;
        // A made button is registered as an input exactly once; a rejected line registers none.
        EXPECT_EQ(engine.registry().inputs().size(), c.made ? 1u : 0u) << line;
        if (!b) continue;
        // Per the table, exec and textProgress keep their words as onClick, while saveslot, msgvar
        // and open leave onClick empty.
        EXPECT_EQ(b->triggerType, c.trigger) << line;
        EXPECT_EQ(b->currentState()->onClick, c.onClick) << line;
    }
}

TEST(ButtonCommand, SameNameReusesTheButtonAndBasicResourcesFillMissingLooks) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("red.png", 10, 10, sf::Color::Red);
    engine.image("green.png", 10, 10, sf::Color::Green);
    // The third image is "none", so no clicked look comes from here; the button's own image fills
    // it (checked below).
    CmdHandlers::ExecuteButtonBasicRes(qle::currentGame(),
                                       {L"btnBasicRes", L"red.png", L"green.png", L"none"});
    run(L"button b red.png 40 50 5");
    // Same name b, so the existing button is reused rather than a second one made; its type stays
    // NTYPE_BUTTON even though this line is a sysButton.
    run(L"sysButton b red.png 40 50 5 jump x");
    const auto b = button(L"b");
    ASSERT_TRUE(b);
    EXPECT_EQ(engine.registry().inputs().size(), 1u);
    EXPECT_EQ(layerNames(5), std::vector<std::wstring>{L"b"});
    EXPECT_EQ(b->getNType(), NTYPE_BUTTON) << "a re-used button keeps its type";
    sButton* s = b->currentState();
    EXPECT_EQ(textureNameOf(s->images[1]), L"green.png") << "touched look from btnBasicRes";
    EXPECT_EQ(textureNameOf(s->images[2]), L"red.png") << "clicked look falls back to the image";
    // The expected position is the image centre: the top-left corner 40 plus half of the 10-pixel
    // image gives 45, and likewise 50 + 5 = 55.
    EXPECT_EQ(s->getPosition(), sf::Vector2f(45, 55)) << "(x, y) is the top-left corner";
    // The sounds are optional, the clicked one after the touched one; words after them are ignored.
    const std::pair<const wchar_t*, std::vector<std::wstring>> lines[] = {
        {L"btnBasicRes a.png b.png c.png", {L"a.png", L"b.png", L"c.png", L"", L""}},
        {L"btnBasicRes a.png b.png c.png t.ogg", {L"a.png", L"b.png", L"c.png", L"t.ogg", L""}},
        {L"btnBasicRes a.png b.png c.png t.ogg k.ogg more",
         {L"a.png", L"b.png", L"c.png", L"t.ogg", L"k.ogg"}},
    };
    // Each line replaces the basic resources at the current line. currentAtLine yields five
    // entries: three looks, then the touched and clicked sounds, empty where a sound is not given.
    for (const auto& [line, resources] : lines) {
        CmdHandlers::ExecuteButtonBasicRes(qle::currentGame(), NHelper::tokenize(line));
        EXPECT_EQ(engine.state().buttonBasicResources.currentAtLine(), resources) << NHelper::ws2s(line);
    }
}

TEST(Trackbar, ValuesFollowConfigAndVariablesAndDragsWriteBothStatesOnce) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    // sysAutoWait starts at 2500 in the file the wait slider reads.
    qltest::writeFile(
        engine.dir() / "Config/Config.xml",
        "<?xml version=\"1.0\"?>\n<Tessary><Settings CommandFile=\"commands.xml\" /><GameSettings "
        "sysAutoWait=\"2500\" /></Tessary>\n");
    // Drops any cached config so the next read sees the file just written.
    config::forgetConfigCache();
    engine.image("knob.png", 20, 20, sf::Color::White);
    run(L"trackbar wait 100 10 5 200 autoWait knob.png");
    engine.state().variables[L"level"] = L"0";
    // The variable is set before the slider is made, so the slider starts from value 0.
    run(L"trackbar lvl 100 50 5 200 level 10 20 knob.png");
    run(L"trackbar lvl 0 0 5 200 level knob.png"); // the name is taken: never registered, never clicked
    // Only wait and the first lvl count; the repeated lvl line adds nothing.
    EXPECT_EQ(engine.registry().inputs().size(), 2u);
    auto& wait = static_cast<NTrackbar&>(*named(L"wait"));
    auto& level = static_cast<NTrackbar&>(*named(L"lvl"));
    // The knob's left edge is 100 + (2500 / 5000) × 200 = 200.
    engine.frame();
    EXPECT_EQ(wait.getCurActiveEntity()->getPosition().x, 200.f) << "2500 of 5000 puts the knob half way";

    // After this push, a drag must update both the first and the current novel state (checked
    // below).
    qle::currentGame().PushNovelStateCopy(); // the first state must follow the drag too
    auto& waitNow = static_cast<NTrackbar&>(*named(L"wait"));
    // A 20-pixel knob centred at 260 has its left edge at 250; (250 − 100) / 200 = 0.75, and 0.75
    // × 5000 = 3750.
    waitNow.dragTo({260, 20}); // knob centre at 260: left edge 250, three quarters of the track
    const std::string config = qltest::readFile(engine.dir() / "Config/Config.xml");
    EXPECT_NE(config.find("sysAutoWait=\"3750\""), std::string::npos) << config;
    EXPECT_EQ(qle::currentGame().SysVars()->sysAutoWait, 3750);
    EXPECT_EQ(qle::currentGame().FirstNovelState()->sysAutoWait, 3750);
    struct stat before {
    }, after{};
    stat((engine.dir() / "Config/Config.xml").c_str(), &before);
    // A half-pixel further drag is expected to leave the stored value at 3750. The inode
    // comparison then checks that Config.xml was not written again.
    waitNow.dragTo({260.5f, 20});
    stat((engine.dir() / "Config/Config.xml").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged value must not rewrite the file";

    // A centre of 210 puts the left edge at 200, a ratio of 0.5; the range 10..20 spans 10, so the
    // stored value is 0.5 × 10 = 5.
    static_cast<NTrackbar&>(*named(L"lvl")).dragTo({210, 60}); // the middle of the track
    EXPECT_EQ(qle::currentGame().SysVars()->variables[L"level"], L"5") << "a 10..20 slider works on 0..10";
    (void)level;
}

// trackRatio yields 0 for a zero or negative second argument; otherwise it divides, so 5 / 10 =
// 0.5.
TEST(Trackbar, RatioOfAnEmptyRangeIsZero) {
    EXPECT_EQ(trackRatio(5.f, 0.f), 0.f);
    EXPECT_EQ(trackRatio(5.f, -3.f), 0.f);
    EXPECT_EQ(trackRatio(5.f, 10.f), 0.5f);
}

TEST(AlphaMask, ReadsEachTextureBackOnce) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    // The left half is fully transparent and the right half is opaque red, 10 × 4 pixels.
    writeSplitPng(engine.dir() / "Images/half.png", 10, 4, sf::Color(0, 0, 0, 0), sf::Color::Red);
    run(L"button t half.png 0 0 5 ignoreTrans jump x");
    const TexturePtr texture = button(L"t")->displayImage();
    // Read-backs are counted from here, so the three lookups below add exactly one: the mask is
    // read once and then kept.
    const long before = alphaMaskReadbacks();
    bool opaque = true;
    ASSERT_TRUE(textureAlphaAt(texture, 1, 1, opaque));
    EXPECT_FALSE(opaque);
    ASSERT_TRUE(textureAlphaAt(texture, 8, 1, opaque));
    EXPECT_TRUE(opaque);
    // x runs 0..9 on a 10-wide texture, so x = 10 returns false.
    EXPECT_FALSE(textureAlphaAt(texture, 10, 1, opaque)) << "beyond the width is outside";
    EXPECT_EQ(alphaMaskReadbacks(), before + 1);
}

} // namespace

namespace {

TEST(ButtonLooks, TouchTextsRunOncePerEntryAndTheCaptionIsCentred) {
    REQUIRE_DISPLAY();
    TestEngine engine(true);
    engine.image("red.png", 100, 40, sf::Color::Red);
    engine.image("green.png", 100, 40, sf::Color::Green);
    qltest::fs::create_directories(engine.dir() / "Fonts");
    // Relies on this system font being present; btnText loads it as f.ttf from the game's Fonts
    // folder.
    qltest::fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", engine.dir() / "Fonts/f.ttf");
    run(L"button b red.png green.png 20 30 5");
    engine.state().variables[L"in"] = L"0";
    engine.state().variables[L"out"] = L"0";
    CmdHandlers::ExecuteOnBtnTouch(qle::currentGame(), NHelper::tokenize(L"onBtnTouch b var in += 1"));
    CmdHandlers::ExecuteOnBtnNotTouch(qle::currentGame(), NHelper::tokenize(L"onBtnNotTouch b var out += 1"));
    const auto b = button(L"b");
    // Touch runs on each change to look 1 (twice) and not-touch on the single change to 0.
    // Repeating a look runs nothing, so in ends at 2 and out at 1.
    for (int look : {1, 1, 0, 0, 1}) { // enter, stay, leave, stay away, enter again
        b->showImage(static_cast<uint8_t>(look));
        // Queued tasks run after every look change, so the counters reflect each step before the
        // next one.
        qle::currentGame().runQueuedTasks();
    }
    EXPECT_EQ(engine.state().variables[L"in"], L"2");
    EXPECT_EQ(engine.state().variables[L"out"], L"1");
    EXPECT_EQ(textureNameOf(b->displayImage()), L"green.png");

    // The opening quote marks the start of the caption, which can include spaces.
    CmdHandlers::ExecuteBtnText(qle::currentGame(), NHelper::tokenize(L"btnText b f.ttf 20 \"Start game"));
    const auto& label = b->currentState()->label;
    ASSERT_TRUE(label);
    sTextbox& text = label->getCurrentTextState();
    EXPECT_EQ(text.getString().toWideString(), L"Start game") << "one line, no wrap for a box without width";
    const sf::FloatRect caption = text.getGlobalBounds(), look = b->getCurActiveEntity()->getGlobalBounds();
    // The caption's centre must be within one pixel of the look's centre on each axis.
    EXPECT_NEAR(caption.left + caption.width / 2, look.left + look.width / 2, 1.f);
    EXPECT_NEAR(caption.top + caption.height / 2, look.top + look.height / 2, 1.f);

    // A caption wider or taller than its button is made smaller until it fits inside, still centred.
    for (const wchar_t* line :
         {L"btnText b f.ttf 20 \"The festival on the hill", L"btnText b f.ttf 90 \"Go"}) {
        // The long caption is wider than the 100-pixel button, and size 90 is taller than its 40
        // pixels. Each must shrink to fit inside while staying centred.
        CmdHandlers::ExecuteBtnText(qle::currentGame(), NHelper::tokenize(line));
        sTextbox& fitted = b->currentState()->label->getCurrentTextState();
        const sf::FloatRect inside = fitted.getGlobalBounds();
        EXPECT_GE(inside.left, look.left) << NHelper::ws2s(line);
        EXPECT_LE(inside.left + inside.width, look.left + look.width) << NHelper::ws2s(line);
        EXPECT_GE(inside.top, look.top) << NHelper::ws2s(line);
        EXPECT_LE(inside.top + inside.height, look.top + look.height) << NHelper::ws2s(line);
        EXPECT_NEAR(inside.left + inside.width / 2, look.left + look.width / 2, 1.f) << NHelper::ws2s(line);
        // Shrinking must stop at a character size of 6 or more.
        EXPECT_GE(fitted.getCharacterSize(), 6u);
    }
}

} // namespace
