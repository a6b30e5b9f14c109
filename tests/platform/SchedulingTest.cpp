#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "platform/Backend.h"
#include "platform/Forms.h"
#include "platform/headless/Headless.h"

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

}  // namespace
