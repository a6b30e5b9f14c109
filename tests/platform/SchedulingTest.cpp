#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"
#include "platform/Keys.h"
#include "support/HeadlessApp.h"

namespace {

// A bare application object with timers of its own, driven by hand on any clock: the scheduling
// is portable and takes the host's time as an argument.
class Scheduling : public ::testing::Test {
protected:
    void SetUp() override
    {
        Saved = Application;
        Application = &App;
        App.SetBackend(HeadlessBackend);
    }
    void TearDown() override { Application = Saved; }

    TTimer* Make(unsigned interval, std::vector<int>& log, int id)
    {
        TTimer* t = new TTimer(&App);
        t->SetInterval(interval);
        t->OnTimer = [&log, id](TObject*) { log.push_back(id); };
        return t;
    }

    TApplication App;
    TApplication* Saved = nullptr;
};

TEST_F(Scheduling, FiresWhatIsDueAndSaysHowLongToWait)
{
    // Timers are armed on the host's clock when they are set up; the headless clock stands at
    // 0 here, so the first ticks are due at 10 and 25.
    std::vector<int> log;
    Make(10, log, 1);
    Make(25, log, 2);
    EXPECT_EQ(App.FireDueTimers(9), 1);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(App.FireDueTimers(10), 10);  // timer 1 fired; it is next due at 20
    EXPECT_EQ(log, std::vector<int>({1}));
    // A late pass fires each due timer once, however late, and counts the next from now.
    EXPECT_EQ(App.FireDueTimers(95), 10);
    EXPECT_EQ(log, std::vector<int>({1, 1, 2}));
    EXPECT_EQ(App.FireDueTimers(104), 1);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(Scheduling, AWakeUpALittleLateKeepsTheRhythmAndALateOneStartsAnew)
{
    // Timer 1 (every 10) is first due at 10; each row is a pass, the time the next tick is then
    // due, and the wait the pass returns.
    struct Pass {
        uint64_t Now;
        uint64_t NextDue;
    };
    const Pass passes[] = {
        {12, 20},  // 2 late: due one interval after it was, not after the pass
        {24, 30},  // 4 late, still under half an interval
        {35, 45},  // 5 late, half an interval: counted from now
        {45, 55},  // on time
        {80, 90},  // far behind: one tick, no catching up
    };
    std::vector<int> log;
    Make(10, log, 1);
    for (const Pass& p : passes) {
        EXPECT_EQ(App.FireDueTimers(p.Now), int(p.NextDue - p.Now)) << "pass at " << p.Now;
        EXPECT_EQ(App.FireDueTimers(p.NextDue - 1), 1) << "nothing before " << p.NextDue;
    }
    EXPECT_EQ(log.size(), std::size(passes));
}

TEST_F(Scheduling, DisabledTimersNeitherFireNorSetTheWait)
{
    std::vector<int> log;
    TTimer* a = Make(10, log, 1);
    a->SetEnabled(false);
    EXPECT_EQ(App.FireDueTimers(1000), -1);
    EXPECT_TRUE(log.empty());
    // A handler that disables its own timer leaves nothing to wait for.
    TTimer* b = Make(5, log, 2);
    b->OnTimer = [&log, b](TObject*) {
        log.push_back(2);
        b->SetEnabled(false);
    };
    EXPECT_EQ(App.FireDueTimers(1000), -1);
    EXPECT_EQ(log, std::vector<int>({2}));
}

TEST_F(Scheduling, NothingFiresOnceTheApplicationIsTerminated)
{
    std::vector<int> log;
    TTimer* a = Make(10, log, 1);
    a->OnTimer = [&](TObject*) {
        log.push_back(1);
        App.Terminate();
    };
    Make(10, log, 2);
    App.FireDueTimers(50);
    EXPECT_EQ(log, std::vector<int>({1}));
}

// The real program (a 10 ms timer) while the window system says whether its pixels can be seen:
// each row is one step, then the program's ticks so far, the wait the step's turn asked the host
// for (-1: until an event), and what it presented.
TEST(Unseen, NothingSeenNothingTickedAndOneTickWhenSeenAgain)
{
    enum TOp { Tick, Hide, Show, Pass };
    enum TSent { Nothing, Changes, Everything };
    struct Step {
        const char* What;
        TOp Op;
        uint64_t Ms;  // for Pass
        uint64_t Ticks;
        int Wait;
        TSent Sent;
    };
    const Step steps[] = {
        {"a tick while seen", Tick, 0, 1, 10, Changes},
        {"hidden: no tick, no present, no wake-up", Hide, 0, 1, -1, Nothing},
        {"a tick falls due while unseen", Pass, 5, 1, -1, Nothing},
        {"a host ticking anyway gets nothing", Tick, 0, 1, -1, Nothing},
        {"a long time unseen", Pass, 1000, 1, -1, Nothing},
        {"seen again: one tick, the next counted from now", Show, 0, 2, 10, Everything},
        {"not due yet", Pass, 9, 2, 1, Nothing},
        {"due", Pass, 1, 3, 10, Changes},
        {"hidden again", Hide, 0, 3, -1, Nothing},
        {"seen at once, nothing due meanwhile: no tick", Show, 0, 3, 10, Everything},
        {"hidden for a moment", Hide, 0, 3, -1, Nothing},
        {"the tick's time passes a little unseen", Pass, 12, 3, -1, Nothing},
        {"seen: one tick that keeps the rhythm", Show, 0, 4, 8, Everything},
        {"hidden twice over", Hide, 0, 4, -1, Nothing},
        {"still hidden", Hide, 0, 4, -1, Nothing},
        {"many ticks' time unseen", Pass, 95, 4, -1, Nothing},
        {"seen twice over: one tick in all", Show, 0, 5, 10, Everything},
        {"still seen", Show, 0, 5, 10, Nothing},
        {"ticking on", Tick, 0, 6, 10, Changes},
    };
    THeadlessApp app;
    Headless::Tick();  // the first frame, sent whole
    const uint64_t start = app.Program().TimerTicks();
    for (const Step& s : steps) {
        Headless::ForgetPresents();
        int wait = 0;
        switch (s.Op) {
        case Tick:
            Headless::Tick();
            wait = app.Program().NextTimerWait(Headless::Clock());
            if (!app.Program().Seen())
                wait = -1;
            break;
        case Hide:
        case Show:
            Headless::SetSeen(s.Op == Show);
            wait = app.Program().Seen() ? app.Program().NextTimerWait(Headless::Clock()) : -1;
            break;
        case Pass:
            wait = Headless::Pass(s.Ms);
            break;
        }
        const TPresentPlan& sent = Headless::LastPresent();
        EXPECT_EQ(app.Program().TimerTicks() - start, s.Ticks) << s.What;
        EXPECT_EQ(wait, s.Wait) << s.What;
        EXPECT_EQ(sent.Count > 0, s.Sent != Nothing) << s.What;
        EXPECT_EQ(sent.Whole, s.Sent == Everything) << s.What;
    }
}

// Input while nothing is seen reaches the form: after showing again the picture is the one the
// same input and the same ticks give a program that was seen all along.
TEST(Unseen, InputWhileUnseenSteersAsWhenSeen)
{
    const auto steer = [] {
        Headless::MouseDown(mbLeft, ShiftState(0, btnLeft), 900, 100);
        Headless::MouseMove(ShiftState(0, btnLeft), 100, 700);
    };
    std::vector<uint32_t> seen, unseen, still;
    uint64_t ticks = 0;
    {
        THeadlessApp app(320, 240);
        for (int i = 0; i < 30; ++i)
            Headless::Tick();
        steer();
        for (int i = 0; i < 6; ++i)
            Headless::Tick();
        seen = Headless::Window().Pixels();
        ticks = app.Program().TimerTicks();
    }
    {
        THeadlessApp app(320, 240);
        for (int i = 0; i < 30; ++i)
            Headless::Tick();
        Headless::SetSeen(false);
        steer();
        Headless::Pass(700);
        Headless::SetSeen(true);  // the one tick
        for (int i = 0; i < 5; ++i)
            Headless::Tick();
        unseen = Headless::Window().Pixels();
        EXPECT_EQ(app.Program().TimerTicks(), ticks);
    }
    {
        THeadlessApp app(320, 240);
        for (int i = 0; i < 36; ++i)
            Headless::Tick();
        still = Headless::Window().Pixels();
    }
    EXPECT_TRUE(seen == unseen);
    EXPECT_FALSE(seen == still) << "the input changed nothing: it proves nothing";
}

// Esc and a close request still end the program while it cannot be seen.
TEST(Unseen, KeysAndCloseStillEndTheProgram)
{
    for (bool key : {true, false}) {
        THeadlessApp app;
        Headless::Tick();
        Headless::SetSeen(false);
        if (key)
            Headless::KeyDown(vkEscape, {});
        else
            Headless::CloseRequest();
        EXPECT_TRUE(app.Program().Terminated()) << (key ? "Esc" : "close");
    }
}

}  // namespace
