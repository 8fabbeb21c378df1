/*
 * Drives a timer by hand-made clock steps and checks when its callbacks fire, in what order and
 * how often. Update advances the clock and then fires what is due, so a callback reads the clock
 * of the whole step, not its own expiry. An id pairs a slot with a version, which lets calls with
 * the id of a finished or stopped timer do nothing even when the slot is in use again. Later tests
 * call back into the timer from its own callbacks and check what survives an exception.
 */
#include "zemra/runtime/timer.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace zemra {
namespace {

// Steps the timer in equal deltas and records the clock at each firing of each named callback.
class TimerTest : public testing::Test {
protected:
    TimerCallback Record(std::string name) {
        // Rounded to whole tenths to keep float error out of the log: a firing at 1.5 s is logged
        // as name@15.
        return [this, name] { fired.push_back(name + "@" + std::to_string(std::lround(timer.ElapsedTime() * 10))); };
    }
    void Step(int frames, float dt) {
        for (int i = 0; i < frames; ++i) timer.Update(dt);
    }

    Timer timer{8};
    std::vector<std::string> fired; // "name@tenths of a second"
};

TEST_F(TimerTest, OneShotFiresOnceWhenTheClockPassesItsDelay) {
    TimerId id = timer.StartTimer(Record("a"), 2);
    EXPECT_EQ(timer.TimerCount(), 1);
    Step(3, 0.5f);
    // Three half steps put the clock at 1.5, short of 2; the fourth lands on 2 exactly, and
    // reaching the expiry is enough.
    EXPECT_TRUE(fired.empty());
    Step(1, 0.5f);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@20"}));
    Step(4, 1);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(timer.TimerCount(), 0);
    timer.StopTimer(id); // finished: ignored
    EXPECT_FLOAT_EQ(timer.ElapsedTime(), 6);
}

TEST_F(TimerTest, LoopCountsFiringsAndNegativeRepeatsUntilStopped) {
    struct Case {
        int loop;
        int firings; // over 6 one-second steps
    };
    // A loop of 0 counts as 1, and -1 has no limit, so it fires on each of the six steps.
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{-1, 6}}) {
        SCOPED_TRACE(c.loop);
        Timer local(8);
        int count = 0;
        std::vector<float> at;
        local.StartTimer(
            [&] {
                ++count;
                at.push_back(local.ElapsedTime());
            },
            1, c.loop);
        for (int i = 0; i < 6; ++i) local.Update(1);
        EXPECT_EQ(count, c.firings);
        for (size_t i = 0; i < at.size(); ++i) EXPECT_FLOAT_EQ(at[i], static_cast<float>(i + 1));
    }
    TimerId forever = timer.StartTimer(Record("f"), 1, -1);
    Step(2, 1);
    timer.StopTimer(forever);
    Step(3, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"f@10", "f@20"}));
    EXPECT_EQ(timer.TimerCount(), 0);
}

TEST_F(TimerTest, TiesFireInStartOrder) {
    timer.StartTimer(Record("c"), 1.000005f);
    timer.StartTimer(Record("a"), 1);
    timer.StartTimer(Record("b"), 1);
    timer.StartTimer(Record("d"), 0.999995f);
    timer.StartTimer(Record("late"), 1.0001f);
    timer.StartTimer(Record("early"), 0.9f);
    Step(1, 2);
    // c and d lie about 5e-6 either side of a and b, so start order decides and d fires last of
    // the four despite its smallest expiry. late is 1e-4 off, outside the tie window. One step of
    // 2 covers them all, so each is logged at 20.
    EXPECT_EQ(fired, (std::vector<std::string>{"early@20", "c@20", "a@20", "b@20", "d@20", "late@20"}));
}

TEST_F(TimerTest, CatchUpAfterALongFrame) {
    struct Case {
        bool loopLastestTime;
        int firingsInLongFrame;
        float nextFiring;
    };
    // Without the flag, the missed expiries 1, 2 and 3 each fire and the next is 4. With it, one
    // firing covers the gap and the interval restarts from the clock, 3.5 + 1 = 4.5.
    for (Case c : {Case{false, 3, 4.0f}, Case{true, 1, 4.5f}}) {
        SCOPED_TRACE(c.loopLastestTime);
        Timer local(8);
        int count = 0;
        local.StartTimer([&] { ++count; }, 1, -1, c.loopLastestTime);
        local.Update(3.5f);
        EXPECT_EQ(count, c.firingsInLongFrame);
        while (count == c.firingsInLongFrame) local.Update(0.25f);
        EXPECT_FLOAT_EQ(local.ElapsedTime(), c.nextFiring);
    }
}

TEST_F(TimerTest, PausedTimerKeepsItsRemainingTime) {
    TimerId id = timer.StartTimer(Record("p"), 5);
    Step(2, 1);
    timer.PauseTimer(id);
    EXPECT_EQ(timer.TimerCount(), 0);
    EXPECT_FALSE(timer.UpdateTimer(id, 1, 0, true)); // changed all the same, expiry from the pause
    Step(8, 1);
    EXPECT_TRUE(fired.empty());
    timer.ResumeTimer(id);
    EXPECT_EQ(timer.TimerCount(), 1);
    timer.ResumeTimer(id); // not paused any more: ignored
    Step(5, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"p@130"}));
}

TEST_F(TimerTest, PausingTwiceThrowsAndKeepsTheFirstPause) {
    TimerId id = timer.StartTimer(Record("p"), 5);
    Step(1, 1);
    timer.PauseTimer(id);
    Step(2, 1);
    // The clock is 3 here. The pause taken at 1, with 4 seconds left, must stand, so resuming at 3
    // gives an expiry of 7; a pause moved to 3 would give 5.
    EXPECT_THROW(timer.PauseTimer(id), ZemraException);
    timer.ResumeTimer(id);
    Step(3, 1);
    EXPECT_TRUE(fired.empty());
    Step(1, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"p@70"}));
}

TEST_F(TimerTest, StoppedWhilePausedIsGone) {
    TimerId id = timer.StartTimer(Record("p"), 1);
    timer.PauseTimer(id);
    timer.StopTimer(id);
    timer.ResumeTimer(id);
    Step(3, 1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(timer.TimerCount(), 0);
}

TEST_F(TimerTest, StaleIdDoesNotTouchTheTimerReusingItsSlot) {
    TimerId old = timer.StartTimer(Record("old"), 1);
    timer.StopTimer(old);
    TimerId reused = timer.StartTimer(Record("new"), 1, -1);
    // A freed slot is the next one handed out, so the old and new ids differ only in version.
    EXPECT_EQ(reused.Index, old.Index);
    EXPECT_EQ(reused.Version, old.Version + 1);
    timer.StopTimer(old);
    timer.PauseTimer(old);
    timer.ResumeTimer(old);
    EXPECT_FALSE(timer.UpdateTimer(old, 10, 0));
    Step(2, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"new@10", "new@20"}));
}

TEST_F(TimerTest, UpdateTimerMovesARunningTimer) {
    TimerId id = timer.StartTimer(Record("u"), 10, -1);
    timer.StartTimer(Record("other"), 3);
    Step(1, 1);
    EXPECT_TRUE(timer.UpdateTimer(id, 2, 2, true)); // due at 3 with "other": started first, fires first
    EXPECT_TRUE(timer.UpdateTimer(id, 2, 2));       // no reset: expiry stays at 3
    Step(6, 1);
    // Two loops counted from the update fire at 3 and 3 + 2 = 5. The clock runs on to 7, where a
    // third firing would have been due.
    EXPECT_EQ(fired, (std::vector<std::string>{"u@30", "other@30", "u@50"}));
    EXPECT_EQ(timer.TimerCount(), 0);
}

TEST_F(TimerTest, PoolHandsOutHighSlotsFirstThenGrows) {
    std::vector<TimerId> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(timer.StartTimer(Record("t"), 1));
    EXPECT_EQ(ids.front(), (TimerId{7, 1}));
    EXPECT_EQ(ids[7], (TimerId{0, 1}));
    EXPECT_EQ(ids[8], (TimerId{8, 1}));
    // Needs Global() to be unused until now in this process, since an earlier start through it
    // would have taken slot 7 at version 1.
    EXPECT_EQ(Timer::Global().StartTimer([] {}, 1), (TimerId{7, 1}));
}

TEST_F(TimerTest, ClearEndsEveryTimerAndKeepsTheClock) {
    TimerId running = timer.StartTimer(Record("r"), 1, -1);
    TimerId paused = timer.StartTimer(Record("p"), 1);
    timer.PauseTimer(paused);
    Step(1, 0.5f);
    timer.Clear();
    EXPECT_FLOAT_EQ(timer.ElapsedTime(), 0.5f);
    EXPECT_EQ(timer.TimerCount(), 0);
    timer.ResumeTimer(paused);
    EXPECT_FALSE(timer.UpdateTimer(running, 1, 0));
    TimerId next = timer.StartTimer(Record("n"), 1);
    EXPECT_EQ(next.Index, 7); // free slots pushed in ascending order again
    EXPECT_NE(next, running);
    Step(4, 0.5f);
    EXPECT_EQ(fired, (std::vector<std::string>{"n@15"}));
}

TEST_F(TimerTest, CallbacksMayStartAndStopTimers) {
    TimerId self{};
    int selfCount = 0;
    self = timer.StartTimer(
        [&] {
            ++selfCount;
            timer.StopTimer(self);
        },
        1, -1);
    TimerId oneShot{};
    oneShot = timer.StartTimer(
        [&] {
            EXPECT_FALSE(timer.UpdateTimer(oneShot, 1, 0)); // already invalid
            timer.StopTimer(oneShot);
            timer.StartTimer(Record("started-inside"), 0);
            timer.StartTimer(Record("later"), 1);
        },
        1);
    Step(3, 1);
    EXPECT_EQ(selfCount, 1);
    // The zero delay is due at once, so it fires within the same update at clock 1; later is due
    // at 1 + 1 = 2.
    EXPECT_EQ(fired, (std::vector<std::string>{"started-inside@10", "later@20"}));
}

TEST_F(TimerTest, AnUpdateNestedInARepeatingCallbackFiresItAgain) {
    int firings = 0;
    timer.StartTimer(
        [&] {
            // Only the first call nests, which ends the recursion. The two updates bring the clock
            // to 1 + 1 = 2, and expiries 1 and 2 fire once each.
            if (++firings == 1) timer.Update(1); // the clock reaches the next expiry inside the call
        },
        1, -1);
    timer.Update(1);
    EXPECT_EQ(firings, 2);
    EXPECT_FLOAT_EQ(timer.ElapsedTime(), 2);
}

TEST_F(TimerTest, ClearInsideACallbackEndsTheUpdate) {
    timer.StartTimer([&] { timer.Clear(); }, 1, -1);
    timer.StartTimer(Record("b"), 1, -1);
    Step(2, 1);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(timer.TimerCount(), 0);
}

TEST_F(TimerTest, ThrowingCallbackLeavesTheRestForTheNextUpdate) {
    int throws = 0;
    timer.StartTimer(
        [&] {
            ++throws;
            throw std::runtime_error("boom");
        },
        1, -1);
    timer.StartTimer(Record("b"), 1);
    EXPECT_THROW(timer.Update(1), std::runtime_error);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(timer.TimerCount(), 2);
    EXPECT_NO_THROW(timer.Update(0)); // the due "b" fires on the next call
    // The repeating timer had already moved on to expiry 2, so an update at clock 1 does not call
    // it again.
    EXPECT_EQ(throws, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"b@10"}));
    EXPECT_THROW(timer.Update(1), std::runtime_error); // the repeating callback was kept
    EXPECT_EQ(throws, 2);
}

TEST_F(TimerTest, RepeatingTimerWithoutAPositiveIntervalFiresOncePerUpdate) {
    struct Case {
        float interval;
        bool loopLastestTime;
    };
    // The last case: at a clock of 1e6 s a millisecond is below the float's precision.
    for (Case c : {Case{0, false}, Case{0, true}, Case{-1, false}, Case{-1, true}, Case{0.001f, false}}) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.loopLastestTime);
        Timer local(8);
        // Near 1e6 neighbouring floats are 0.0625 apart, so adding 0.001 to an expiry leaves it
        // unchanged. Like a zero or negative interval, it would stay due forever if missed
        // expiries were fired one by one.
        if (c.interval > 0) local.Update(1e6f);
        int count = 0;
        TimerId id = local.StartTimer([&] { ++count; }, c.interval, -1, c.loopLastestTime);
        local.Update(0.1f);
        EXPECT_EQ(count, 1);
        local.Update(0.1f);
        EXPECT_EQ(count, 2);
        local.UpdateTimer(id, c.interval, 3);
        for (int i = 0; i < 5; ++i) local.Update(0.1f);
        // The new limit of 3 counts from the UpdateTimer call: 2 firings before it and 3 after,
        // though five more steps are run.
        EXPECT_EQ(count, 5);
    }
}

TEST_F(TimerTest, NotANumberIsRefused) {
    // Ordered comparisons with NaN are false, so an expiry holding it could not be placed before
    // or after another.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(timer.StartTimer(Record("n"), nan), ZemraException);
    EXPECT_EQ(timer.TimerCount(), 0);
    TimerId id = timer.StartTimer(Record("a"), 1);
    EXPECT_THROW(timer.UpdateTimer(id, nan, 0), ZemraException);
    EXPECT_THROW(timer.Update(nan), ZemraException);
    EXPECT_THROW(timer.Update(std::numeric_limits<float>::infinity()), ZemraException);
    Step(1, 1);
    EXPECT_EQ(fired, (std::vector<std::string>{"a@10"}));
}

} // namespace
} // namespace zemra
