/*
 * Covers a growable array that gives up order for cheap removal: the last item fills the gap.
 * Capacity and count are separate, so the tests also check that spare slots hold on to nothing and
 * stay out of searches and iteration. Out-of-range removals are ignored, whereas a copy without
 * enough room throws.
 */
#include "zemra/runtime/fast_list.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zemra {
namespace {

std::vector<std::string> Items(const FastList<std::string> &list) { return {list.begin(), list.end()}; }

TEST(FastListTest, GrowsFromFourByDoubling) {
    FastList<int> list;
    EXPECT_EQ(list.Capacity(), 0);
    std::vector<int> capacities;
    for (int i = 0; i < 17; ++i) {
        list.Add(i);
        capacities.push_back(list.Capacity());
    }
    // Growth happens when an add finds the list full: the 5th, 9th and 17th adds raise the
    // capacity to 8, 16 and 32.
    EXPECT_EQ(capacities, (std::vector<int>{4, 4, 4, 4, 8, 8, 8, 8, 16, 16, 16, 16, 16, 16, 16, 16, 32}));
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list[16], 16);
    EXPECT_EQ(FastList<int>(3).Capacity(), 3);
    EXPECT_EQ(FastList<int>(0).Capacity(), 0);
}

TEST(FastListTest, CapacityCanShrinkOnlyAboveTheCount) {
    FastList<int> list(10);
    for (int i = 0; i < 3; ++i) list.Add(i);
    // Ignored, because 3 equals the count; 4 is the smallest capacity accepted here.
    list.SetCapacity(3);
    EXPECT_EQ(list.Capacity(), 10);
    list.SetCapacity(4);
    EXPECT_EQ(list.Capacity(), 4);
    EXPECT_EQ((std::vector<int>{list.begin(), list.end()}), (std::vector<int>{0, 1, 2}));
}

TEST(FastListTest, RemovalSwapsTheLastItemIn) {
    FastList<std::string> list;
    for (const char *s : {"A", "B", "C"}) list.Add(s);
    list.RemoveAt(0);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"C", "B"}));
    list.RemoveAt(5);
    list.RemoveAt(-1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Remove("C"));
    EXPECT_FALSE(list.Remove("C"));
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B"}));
    list.Add("D");
    list.Add("E");
    list.RemoveLast();
    EXPECT_EQ(Items(list), (std::vector<std::string>{"B", "D"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear empties the list but keeps its storage for reuse.
    EXPECT_EQ(list.Capacity(), 4);
    list.RemoveLast();
    EXPECT_EQ(list.Count(), 0);
}

TEST(FastListTest, VacatedSlotsReleaseWhatTheyHeld) {
    auto held = std::make_shared<int>(1);
    FastList<std::shared_ptr<int>> list;
    list.Add(held);
    list.Add(held);
    list.Add(held);
    EXPECT_EQ(held.use_count(), 4);
    list.RemoveAt(0);
    list.RemoveLast();
    // The local pointer plus one remaining item. RemoveAt must also release the old last slot
    // after moving its item, or the count would stay higher.
    EXPECT_EQ(held.use_count(), 2);
    list.Clear();
    EXPECT_EQ(held.use_count(), 1);
}

TEST(FastListTest, SearchesLookOnlyAtTheirRange) {
    FastList<int> list;
    for (int v : {5, 7, 5, 9}) list.Add(v);
    auto isFive = [](const int &v) { return v == 5; };
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_EQ(list.IndexOf(5, 1), 2);
    // The third argument is a length: only slot 1, holding 7, is searched.
    EXPECT_EQ(list.IndexOf(5, 1, 1), -1);
    EXPECT_EQ(list.IndexOf(0), -1); // the spare slots hold 0 but are not searched
    EXPECT_FALSE(list.Contains(0));
    EXPECT_TRUE(list.Contains(9));
    EXPECT_EQ(list.FindIndex(1, isFive), 2);
    EXPECT_EQ(list.FindIndex(0, 2, [](const int &v) { return v == 9; }), -1);
    EXPECT_TRUE(list.Exists(isFive));
    EXPECT_EQ(list.Find([](const int &v) { return v > 6; }), 7);
    // A miss returns a default value, here 0, so it looks the same as a found 0; FindIndex tells
    // them apart.
    EXPECT_EQ(list.Find([](const int &v) { return v > 100; }), 0);
    EXPECT_FALSE(FastList<int>().Contains(0));

    FastList<std::string> names;
    names.Add("a");
    EXPECT_EQ(names.Find([](const std::string &s) { return s == "z"; }), "");
}

TEST(FastListTest, CopyToNeedsRoomInTheDestination) {
    FastList<int> list;
    for (int v : {1, 2, 3}) list.Add(v);
    std::array<int, 5> array{};
    list.CopyTo(array);
    // The first copy leaves 1, 2, 3, 0, 0; this one overwrites slots 2 to 4.
    list.CopyTo(array, 2);
    EXPECT_EQ(array, (std::array<int, 5>{1, 2, 1, 2, 3}));
    std::vector<int> small(4, 0);
    // Needs 2 + 3 = 5 slots but has 4. The check comes before any write, so the destination stays
    // all zero.
    EXPECT_THROW(list.CopyTo(small, 2), ZemraException);
    EXPECT_THROW(list.CopyTo(small, -1), ZemraException);
    EXPECT_EQ(small, (std::vector<int>(4, 0)));
}

} // namespace
} // namespace zemra
