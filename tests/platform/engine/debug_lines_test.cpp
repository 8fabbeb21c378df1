/*
 * Checks that DebugLines::Prune removes lines by scaled time. The zero-duration line goes at the
 * first prune, the one-second line survives at 0.5 and goes once the clock reaches 1.1.
 */
#include "zemra/platform/engine/debug_lines.h"

#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(DebugLinesTest, PruneDropsExpiredLines) {
    DebugLines::Draw({}, {1, 0, 0}, Color::Red(), 0);    // one frame
    DebugLines::Draw({}, {0, 1, 0}, Color::Red(), 1.0f); // one second
    Time::AdvanceFrame(0.5f);
    DebugLines::Prune(Time::ScaledTime());
    ASSERT_EQ(DebugLines::Lines().size(), 1u);
    EXPECT_EQ(DebugLines::Lines()[0].end.y, 1);
    Time::AdvanceFrame(0.6f);
    DebugLines::Prune(Time::ScaledTime());
    EXPECT_TRUE(DebugLines::Lines().empty());
}

} // namespace
} // namespace zemra
