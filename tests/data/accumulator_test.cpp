/*
 * Checks a gauge that fills up to a total, keeps the overflow as a remnant and carries it into the
 * next cycle on Reset. Each test builds a gauge with a given value and total, applies a few steps
 * and compares value, remnant and state.
 */
#include "zemra/data/accumulator.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemra {
namespace {

Accumulator Gauge(float current, float total) {
    Accumulator gauge;
    gauge.SetTotal(total);
    gauge.SetCurrent(current);
    return gauge;
}

TEST(AccumulatorTest, OverflowCarriesIntoTheNextCycle) {
    Accumulator gauge = Gauge(8, 10);
    // 8 + 5 = 13: the gauge stops at 10 and keeps 3 as remnant.
    gauge.Increase(5);
    EXPECT_EQ(gauge.Current(), 10);
    EXPECT_EQ(gauge.Remnant(), 3);
    EXPECT_TRUE(gauge.IsFull());
    gauge.Increase(4); // full: nothing more is taken
    EXPECT_EQ(gauge.Remnant(), 3);
    gauge.Reset();
    EXPECT_EQ(gauge.Current(), 3);
    // Empty here means nothing gained since the Reset, so it holds although the carried 3 is the
    // current value.
    EXPECT_TRUE(gauge.IsEmpty());
    gauge.Increase(1);
    EXPECT_FALSE(gauge.IsEmpty());
    EXPECT_EQ(gauge.Current(), 4);
}

TEST(AccumulatorTest, RemnantLargerThanTotalStartsFull) {
    Accumulator gauge = Gauge(9, 10);
    gauge.Increase(30);
    // 9 + 30 leaves a remnant of 29, which Reset cuts to the total of 10.
    gauge.Reset();
    EXPECT_EQ(gauge.Current(), 10);
}

TEST(AccumulatorTest, DecreaseBelowZeroClearsValueAndRemnant) {
    Accumulator gauge = Gauge(8, 10);
    gauge.Increase(5);
    // Value and remnant together are 13, yet taking 12 gives 0: the remnant does not cover the
    // shortfall and is lost as well.
    gauge.Decrease(12);
    EXPECT_EQ(gauge.Current(), 0);
    EXPECT_EQ(gauge.Remnant(), 0);
    gauge.Fill();
    EXPECT_EQ(gauge.Current(), 10);
    gauge.Deplete();
    EXPECT_EQ(gauge.Current(), 0);
    gauge.Reset(6);
    EXPECT_EQ(gauge.Current(), 6);
}

TEST(AccumulatorTest, EmptyNeedsATotal) {
    EXPECT_FALSE(Gauge(0, 0).IsEmpty());
    EXPECT_TRUE(Gauge(0, 5).IsEmpty());
}

TEST(AccumulatorTest, AlphaAndPercentage) {
    struct Case {
        float current, total, alpha;
        int32_t percent;
    };
    // Halves round to the even number: 12.5 becomes 12 and 37.5 becomes 38. A total of 0 counts as
    // full, which avoids a division by zero.
    const Case cases[] = {
        {1, 8, 0.125f, 12}, {3, 8, 0.375f, 38}, {5, 0, 1, 100}, {10, 10, 1, 100}, {1, 3, 1.0f / 3, 33},
    };
    for (const auto &c : cases) {
        Accumulator gauge = Gauge(c.current, c.total);
        EXPECT_FLOAT_EQ(gauge.GetAlpha(), c.alpha);
        EXPECT_EQ(gauge.GetPercentage(), c.percent) << c.current << "/" << c.total;
    }
    EXPECT_EQ(Gauge(std::numeric_limits<float>::infinity(), 1).GetPercentage(), std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace zemra
