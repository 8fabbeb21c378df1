/*
 * Checks the byte counter of a pack and the rate derived from it. SetDownloadedBytes takes a
 * running total, while downloadRecord keeps the increments, which count towards the rate for about
 * a second.
 */
#include "zemra/boot/load_on_demand.h"

#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(LoadOnDemandTest, DownloadedBytesOnlyGrowAndTheRateCoversTheLastSecond) {
    LoadOnDemand pack;
    pack.TotalBytes = 1000;
    pack.SetDownloadedBytes(100);
    pack.SetDownloadedBytes(250);
    pack.SetDownloadedBytes(240); // smaller: ignored
    EXPECT_EQ(pack.DownloadedBytes(), 250);
    ASSERT_EQ(pack.downloadRecord.size(), 2u);
    // Increments, not totals: 100, then 250 - 100 = 150; the ignored 240 leaves no record.
    EXPECT_EQ(pack.downloadRecord[0].second, 100);
    EXPECT_EQ(pack.downloadRecord[1].second, 150);
    EXPECT_EQ(pack.DonwlloadedBytes_S(), 250);
    EXPECT_EQ(pack.NeedDownloadSize(), 750);
    Engine::Step(0.5f);
    Engine::Step(0.4f);
    EXPECT_EQ(pack.DonwlloadedBytes_S(), 250); // 0.9 s later both still count
    Engine::Step(0.6f);
    EXPECT_EQ(pack.DonwlloadedBytes_S(), 0); // 1.5 s later none
    EXPECT_TRUE(pack.downloadRecord.empty());
    EXPECT_EQ(pack.DownloadedBytes(), 250);
}

} // namespace
} // namespace zemra
