/*
 * Allocates from a two-slot pool and checks which ids it accepts. Get answers null for a wrong
 * version or a free slot, while Recycle throws, with separate messages for an unknown slot and one
 * already free.
 */
#include "zemra/runtime/timer_node_pool.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(TimerNodePoolTest, RecycleRefusesUnknownAndFreeSlots) {
    TimerNodePool pool(2);
    TimerNode &node = pool.Allocate();
    EXPECT_EQ(node.Id, (TimerId{1, 1}));
    EXPECT_EQ(pool.Get(node.Id), &node);
    EXPECT_EQ(pool.Get(TimerId{1, 0}), nullptr);
    EXPECT_EQ(pool.Get(TimerId{0, 0}), nullptr); // free
    try {
        // Slots are 0 and 1, so index 2 is just past the end.
        pool.Recycle(TimerId{2, 1});
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "定时器不存在");
    }
    pool.Recycle(node.Id);
    try {
        pool.Recycle(node.Id);
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "定时器已经被回收");
    }
    EXPECT_THROW(pool.Recycle(TimerId{-1, 0}), ZemraException);
}

} // namespace
} // namespace zemra
