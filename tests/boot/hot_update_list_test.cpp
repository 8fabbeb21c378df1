/*
 * Checks the equality of the file list and its entries, where name and hash must both match and a
 * null argument is unequal.
 */
#include "zemra/boot/hot_update_list.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(HotUpdateListTest, FileInfoEquality) {
    HotUpdateFileInfo a{"a.txt", "00ff"};
    HotUpdateFileInfo same{"a.txt", "00ff"};
    HotUpdateFileInfo otherHash{"a.txt", "00FF"};
    HotUpdateFileInfo noHash{"a.txt", std::nullopt};
    EXPECT_TRUE(a.Equals(&same));
    EXPECT_FALSE(a.Equals(&otherHash)); // ordinal
    EXPECT_FALSE(a.Equals(&noHash));
    EXPECT_TRUE(noHash.Equals(&noHash));
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(HotUpdateListTest, ListEqualityIgnoresOrderAndSortsInPlace) {
    HotUpdateList x{{{"b", "2"}, {"a", "1"}}};
    HotUpdateList y{{{"a", "1"}, {"b", "2"}}};
    // Equals() sorts the lists by file name before comparing, so a call can change the order of
    // `list`; do not hold indexes or iterators across it.
    EXPECT_TRUE(x.Equals(&y));
    EXPECT_EQ(x.list[0].fileName, "a");
    HotUpdateList shorter{{{"a", "1"}}};
    EXPECT_FALSE(x.Equals(&shorter));
    HotUpdateList changed{{{"a", "1"}, {"b", "3"}}};
    EXPECT_FALSE(x.Equals(&changed));
    EXPECT_FALSE(x.Equals(nullptr));
}

} // namespace
} // namespace zemra
