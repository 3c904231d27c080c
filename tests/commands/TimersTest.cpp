// Timers and key triggers: what the commands store, and how the frame's pass and the trigger run execute
// the stored lines (through the task queue, as in a frame).
#include <string>

#include "../script/ScriptFixture.h"
#include "play/Play.h"
#include "play/Input.h"
#include "services/KeyNames.h"

using qltest::ScriptFixture;

namespace {

class Timers : public ScriptFixture {
protected:
    void SetUp() override {
        // Gives the repeat option the custom word "again", which the timer lines below use.
        makeGame("<Keywords><CmdOptions><o name=\"repeat\" custom=\"again\" /></CmdOptions></Keywords>");
        // The clock returns m_now, so time moves only when frameAt sets it.
        qle::platform::setClockForTesting([this] { return m_now; });
    }
    void run(const std::wstring& line) { main()->RunTriggeredLine(line); }
    // One frame's timer pass and task step at time t.
    void frameAt(int64_t t) {
        // The timer pass queues due lines and runQueuedTasks runs them, as one frame does.
        m_now = t;
        qle::play::runTimers(qle::currentGame());
        qle::currentGame().runQueuedTasks();
    }
    std::wstring var(const std::wstring& name) { return vars().variables[name]; }

    // Starts at 0, so timers created before the first frame count from time 0.
    int64_t m_now = 0;
};

} // namespace

TEST_F(Timers, LaterTimerOfTheSameNameReplacesTheFirstAndRepeatingTimersRunEachPeriod) {
    start(L"");
    run(L"var a = 0");
    run(L"var b = 0");
    run(L"timer tick 1000 var a += 100");
    run(L"timer tick 500 var a += 1");
    run(L"timer beat 300 again var b += 1");
    ASSERT_EQ(vars().timers.size(), 2u);
    // Frames every 100 ms up to 1000: the replacing tick (500 ms) fires once at 500, and beat
    // fires at 300, 600 and 900.
    for (int64_t t = 0; t <= 1000; t += 100)
        frameAt(t);
    EXPECT_EQ(var(L"a"), L"1");          // only the later "tick", once
    EXPECT_EQ(var(L"b"), L"3");          // at 300, 600 and 900
    ASSERT_EQ(vars().timers.size(), 1u); // the one-shot timer is gone after firing
    EXPECT_EQ(vars().timers[0].name, L"beat");
    run(L"timerEnd beat");
    EXPECT_TRUE(vars().timers.empty());
    // timerEnd takes several names: each is ended, and a name without a timer is no error.
    run(L"timer one 100 var a += 1");
    run(L"timer two 100 var a += 1");
    run(L"timer three 100 var a += 1");
    // "nothing" has no timer; one and three end and two stays.
    run(L"timerEnd one nothing three");
    ASSERT_EQ(vars().timers.size(), 1u);
    EXPECT_EQ(vars().timers[0].name, L"two");
    const std::string text = log();
    EXPECT_NE(text.find("exec timer func. name:tick, passedDuration:500ms"), std::string::npos);
}

TEST_F(Timers, TimerWaitsWhileTheMessageBoxScriptRuns) {
    start(L"");
    vars().msgboxScript = L"msgbox.txt";
    run(L"var a = 0");
    run(L"timer late 200 var a += 1");
    // The message box script is pushed on top of the main parser. While it is there, a due timer
    // must not fire.
    stack().push(
        std::make_shared<qle::Parser>(qle::currentGame(), L"msgbox.txt", L"wait\n", qle::MSGBOX_SCRIPT));
    frameAt(500);
    EXPECT_EQ(var(L"a"), L"0");
    stack().pop();
    // After the pop, the next frame fires the overdue timer, so a becomes 1.
    frameAt(520);
    EXPECT_EQ(var(L"a"), L"1");
}

TEST_F(Timers, MalformedTimersAreNotStoredAndEditModeHasNone) {
    start(L"");
    run(L"timer t1 soon var a = 1"); // no number
    run(L"timer t2 100 again");      // the repeat word and nothing to run
    EXPECT_TRUE(vars().timers.empty());
    run(L"timer t3 100 var a = 1");
    // With game mode off, a frame empties the stored timers and new timer lines are not stored.
    vars().gameMode = false;
    frameAt(50);
    EXPECT_TRUE(vars().timers.empty());
    run(L"timer t4 100 var a = 1");
    EXPECT_TRUE(vars().timers.empty());
    EXPECT_NE(log().find("timer:'t2' has no command"), std::string::npos);
}

TEST_F(Timers, KeyTriggersBindUnbindAndRunTheirLines) {
    start(L"bookmark target\nat_target\nwait\n");
    vars().variables[L"n"] = L"0";
    run(L"keyTrigger a var n += 1");
    run(L"keyTrigger f12 var n += 10");
    run(L"keyTrigger l.click jump target");
    run(L"keyTrigger wheel.down var n += 100");
    run(L"keyTrigger enter var n = 5"); // return carries no trigger
    EXPECT_TRUE(qle::play::hasTrigger(qle::currentGame(), 0, false));
    EXPECT_TRUE(qle::play::hasTriggerForKeyName(qle::currentGame(), L"f12", false));
    // The bool selects mouse codes. l.click is 0 and wheel.down is 3, alongside r.click 1 and
    // wheel.up 2 checked further down.
    EXPECT_TRUE(qle::play::hasTrigger(qle::currentGame(), 0, true));
    EXPECT_TRUE(qle::play::hasTrigger(qle::currentGame(), 3, true));
    EXPECT_FALSE(qle::play::hasTriggerForKeyName(qle::currentGame(), L"enter", false));

    EXPECT_TRUE(qle::play::execTrigger(qle::currentGame(), 0, false));
    EXPECT_TRUE(qle::play::execTrigger(qle::currentGame(), qle::keyboardKeyCode(L"f12"), false));
    EXPECT_TRUE(qle::play::execTrigger(qle::currentGame(), 3, true));
    // execTrigger only queues the lines; n changes once they run: 1 + 10 + 100 = 111.
    qle::currentGame().runQueuedTasks();
    EXPECT_EQ(var(L"n"), L"111");

    // The parser is marked finished, so only the jump trigger can put it back to PARSE_CONT.
    main()->setState(qle::PARSE_FIN);
    EXPECT_TRUE(qle::play::execTrigger(qle::currentGame(), 0, true));
    qle::currentGame().runQueuedTasks();
    EXPECT_EQ(main()->readlineno, 1); // the jump moved the parser to the bookmark
    EXPECT_EQ(main()->getState(), qle::PARSE_CONT);

    // A keyTrigger with no line unbinds the key.
    run(L"keyTrigger a");
    EXPECT_FALSE(qle::play::hasTrigger(qle::currentGame(), 0, false));
    EXPECT_FALSE(qle::play::execTrigger(qle::currentGame(), 0, false));
    const std::string text = log();
    EXPECT_NE(text.find("INVALID TRIGGER KEY:enter"), std::string::npos);
    EXPECT_NE(text.find("TRIGGER SAVED. key:f12 trigger_func:var n += 10"), std::string::npos);
    EXPECT_NE(text.find("trigger:'l.click' exists. trigger-line:0 execute."), std::string::npos);
    EXPECT_NE(text.find("TRIGGER NOT FOUND. key:0, type:keyboard"), std::string::npos);
}

TEST_F(Timers, KeyNamesMapToTheWindowLibraryCodes) {
    struct Case {
        const wchar_t* name;
        int32_t code;
    };
    // Letters take 0–25 and digits 26–35, followed by named keys. f13, f0, f01, capital A and an
    // empty name are not key names and give −1.
    const Case keys[] = {{L"a", 0},     {L"z", 25},       {L"0", 26},       {L"9", 35},     {L"esc", 36},
                         {L"ctrl", 37}, {L"shift.l", 38}, {L"shift.r", 42}, {L"space", 57}, {L"+", 67},
                         {L"/", 70},    {L"left", 71},    {L"down", 74},    {L"f1", 85},    {L"f12", 96},
                         {L"f13", -1},  {L"f0", -1},      {L"f01", -1},     {L"A", -1},     {L"", -1}};
    for (const Case& k : keys) {
        EXPECT_EQ(qle::keyboardKeyCode(k.name), k.code) << qle::NHelper::ws2s(k.name);
        if (k.code != -1) {
            // Every valid code maps back to the same name.
            EXPECT_EQ(qle::keyNameOf(k.code, false), k.name);
        }
    }
    EXPECT_EQ(qle::mouseKeyCode(L"r.click"), 1);
    EXPECT_EQ(qle::mouseKeyCode(L"wheel.up"), 2);
    EXPECT_EQ(qle::mouseKeyCode(L"m.click"), -1);
}

TEST_F(Timers, EditorDropsATriggerBoundBelowItsLine) {
    start(L"a\nb\nc\nkeyTrigger s var n = 1\ne\n", false);
    main()->ReadScript(4);
    ASSERT_TRUE(qle::play::hasTriggerForKeyName(qle::currentGame(), L"s", false));
    EXPECT_EQ(vars().keyTriggers[qle::keyboardKeyCode(L"s")].line, 4);
    // The read line drops to 2. The next use finds 4 > 2 and removes the trigger instead of
    // running it.
    main()->ResetToLine(3); // the editor went back above the keyTrigger line
    EXPECT_FALSE(qle::play::execTrigger(qle::currentGame(), qle::keyboardKeyCode(L"s"), false));
    EXPECT_FALSE(qle::play::hasTriggerForKeyName(qle::currentGame(), L"s", false));
    EXPECT_NE(log().find("trigger:'s' trigger-line:4 > cur-readlinno:2. remove"), std::string::npos);
}
