/*
 * Checks that scaled and unscaled clocks advance frame by frame, that real time comes from a
 * replaceable source, and that defaults hold at the start of a test.
 */
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(TimeTest, ClocksAdvanceByFrameAndRealtimeIsInjected) {
    Time::SetTimeScale(0.5f);
    Time::AdvanceFrame(0.2f);
    Time::AdvanceFrame(0.2f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
    // Two frames of 0.2 s at half speed add up to 0.2 s scaled and 0.4 s unscaled.
    EXPECT_FLOAT_EQ(Time::ScaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.4f);
    EXPECT_EQ(Time::FrameCount(), 2);

    FakeRealtime clock(0.25);
    clock.Install();
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 0);
    // Each read returns the clock and then moves it on by 0.25: the reads give 0 and 0.25, the
    // clock stands at 0.5, and adding 10 gives 10.5.
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 0.25f);
    clock.Advance(10);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 10.5f);
}

TEST(TimeTest, ResetRestoresDefaults) {
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(Time::TargetFrameRate(), -1);
}

} // namespace
} // namespace zemra
