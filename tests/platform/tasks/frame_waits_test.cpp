/*
 * Pins down on which frame each kind of wait ends. A coroutine starts waiting when it is called,
 * and Engine::Step moves time forward and resumes the waits that are due. The expected values are
 * therefore counts of steps, with delays measured in scaled game time.
 */
#include "zemra/platform/tasks/frame_waits.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/task.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Steps frames of `dt` until the task finishes; returns the number of frames it took (-1: never within 100).
int FramesUntilDone(const Task<> &t, float dt) {
    // Counting from 1 makes the result the number of steps taken, so a wait that ends in the first
    // step gives 1.
    for (int frame = 1; frame <= 100; ++frame) {
        Engine::Step(dt);
        if (t.IsCompleted()) return frame;
    }
    return -1;
}

TEST(FrameWaitsTest, EachWaitFinishesOnTheFrameItShould) {
    struct Case {
        const char *name;
        std::function<Task<>()> make;
        float dt;
        int frames;
    };
    int polls = 0;
    // Ten steps of 0.001f must add up to 10 ms without rounding costing an eleventh frame. A delay
    // that ends inside a frame finishes with that frame, so 10 ms takes a single 16 ms step.
    const Case cases[] = {
        {"next frame", [] { return []() -> Task<> { co_await NextFrame(); }(); }, 0.016f, 1},
        {"10 ms with 16 ms frames", [] { return []() -> Task<> { co_await Delay(10); }(); }, 0.016f, 1},
        {"10 ms with 1 ms frames", [] { return []() -> Task<> { co_await Delay(10); }(); }, 0.001f, 10},
        {"1 s with 0.25 s frames", [] { return []() -> Task<> { co_await Delay(1000); }(); }, 0.25f, 4},
        {"0 ms still waits a frame", [] { return []() -> Task<> { co_await Delay(0); }(); }, 0.016f, 1},
        {"seconds", [] { return []() -> Task<> { co_await WaitForSeconds(0.5f); }(); }, 0.1f, 5},
        {"until true from the start", [] { return []() -> Task<> { co_await WaitUntil([] { return true; }); }(); },
         0.016f, 1},
        {"until the third check",
         [&polls] {
             // The predicate runs once per step and not at the co_await itself: the counter goes
             // 1, 2, 3 and the wait ends on frame 3. An extra check at the start would end it on
             // frame 2.
             polls = 0;
             return [](int *n) -> Task<> { co_await WaitUntil([n] { return ++*n == 3; }); }(&polls);
         },
         0.016f, 3},
    };
    for (const auto &c : cases) {
        Task<> t = c.make();
        // No wait may finish inside the call that starts it, not even one of 0 ms or one whose
        // predicate is already true.
        EXPECT_FALSE(t.IsCompleted()) << c.name;
        EXPECT_EQ(FramesUntilDone(t, c.dt), c.frames) << c.name;
    }
}

TEST(FrameWaitsTest, TimeScaleZeroFreezesDelays) {
    Time::SetTimeScale(0);
    Task<> t = []() -> Task<> { co_await Delay(10); }();
    EXPECT_EQ(FramesUntilDone(t, 0.1f), -1);
    // The scale is shared static state, so it must go back to 1 for later tests. One step of 0.1 s
    // then covers the whole 10 ms.
    Time::SetTimeScale(1);
    Engine::Step(0.1f);
    EXPECT_TRUE(t.IsCompleted());
}

TEST(FrameWaitsTest, AReusableWaitStartsAfreshEachTime) {
    WaitForSeconds half(0.5f);
    int laps = 0;
    Task<> t = [](WaitForSeconds w, int *n) -> Task<> {
        for (int i = 0; i < 2; ++i) {
            // The same object is awaited twice, and its half second must count from each co_await.
            // At 0.1 s a step the laps end on steps 5 and 10.
            co_await w;
            ++*n;
        }
    }(half, &laps);
    for (int i = 0; i < 5; ++i) Engine::Step(0.1f);
    EXPECT_EQ(laps, 1);
    for (int i = 0; i < 5; ++i) Engine::Step(0.1f);
    EXPECT_EQ(laps, 2);
}

TEST(FrameWaitsTest, APredicateThatThrowsFailsTheWaitingTask) {
    Task<> t = []() -> Task<> { co_await WaitUntil([]() -> bool { throw std::runtime_error("bad predicate"); }); }();
    // The predicate throws during this step; the exception must end up in the task and not escape
    // from Step.
    Engine::Step(0.016f);
    ASSERT_TRUE(t.IsFaulted());
    EXPECT_THROW(t.Result(), std::runtime_error);
}

TEST(FrameWaitsTest, WaitsResumeInTheOrderTheyStarted) {
    std::vector<int> order;
    auto wait = [&](int id) -> Task<> {
        co_await NextFrame();
        order.push_back(id);
    };
    Task<> a = wait(1), b = wait(2), c = wait(3);
    Engine::Step(0.016f);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
} // namespace zemra
