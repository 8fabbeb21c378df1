/*
 * Compares the cycle clock with the steady clock over a short busy wait, and checks that
 * Time::BudgetClock follows a fake time source once one is installed.
 */
#include "zemra/platform/engine/detail/cycle_clock.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zemra {
namespace {

TEST(CycleClockTest, KeepsPaceWithTheSteadyClock) {
    using Steady = std::chrono::steady_clock;
    double cycleStart = detail::CycleClockSeconds();
    auto steadyStart = Steady::now();
    double last = cycleStart;
    // Spins instead of sleeping, so that many successive readings are compared.
    while (Steady::now() - steadyStart < std::chrono::milliseconds(30)) {
        double now = detail::CycleClockSeconds();
        ASSERT_GE(now, last); // monotonic
        last = now;
    }
    double steady = std::chrono::duration<double>(Steady::now() - steadyStart).count();
    // The tolerance is 5 percent of the elapsed time, about 1.5 ms for 30 ms.
    EXPECT_NEAR(detail::CycleClockSeconds() - cycleStart, steady, steady * 0.05);
}

TEST(CycleClockTest, BudgetClockFollowsAnInjectedSource) {
    FakeRealtime fake;
    fake.Install();
    // These values are exact in binary, so plain equality works.
    fake.Set(12.5);
    EXPECT_EQ(Time::BudgetClock(), 12.5);
    fake.Advance(0.25);
    EXPECT_EQ(Time::BudgetClock(), 12.75);
}

} // namespace
} // namespace zemra
