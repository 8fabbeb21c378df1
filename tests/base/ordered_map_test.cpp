/*
 * Exercises a map that enumerates in insertion order instead of key order. Most checks flatten the
 * map with Keys() and compare the whole sequence, so a wrong position fails as clearly as a wrong
 * key.
 */
#include "zemra/base/ordered_map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemra {
namespace {

std::vector<std::string> Keys(const OrderedMap<std::string, int> &map) {
    std::vector<std::string> keys;
    for (const auto &[key, value] : map) keys.push_back(key);
    return keys;
}

TEST(OrderedMapTest, EnumeratesInInsertionOrderAfterEraseAndReinsert) {
    OrderedMap<std::string, int> map;
    map.Add("c", 1);
    map.Add("a", 2);
    map.Add("b", 3);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_TRUE(map.Remove("c"));
    // A removed key loses its old place, so adding "c" again puts it last.
    map.Add("c", 4);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "c"}));
    map.Set("a", 9); // replacing keeps the position
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(*map.Find("a"), 9);
    EXPECT_EQ(*map.Find("c"), 4);
}

TEST(OrderedMapTest, AddRefusesDuplicatesAndLookupsMiss) {
    OrderedMap<std::string, int> map{{"x", 1}};
    EXPECT_FALSE(map.Add("x", 2));
    EXPECT_EQ(*map.Find("x"), 1);
    EXPECT_EQ(map.Find("missing"), nullptr);
    EXPECT_FALSE(map.Remove("missing"));
    // Indexing a missing key inserts it with a value-initialized 0, which is why the size becomes
    // 2 below.
    EXPECT_EQ(map["new"], 0);
    EXPECT_EQ(map.size(), 2u);
}

TEST(OrderedMapTest, EraseWhileIteratingAndCopy) {
    OrderedMap<std::string, int> map{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}};
    // erase returns the iterator after the removed entry, so the loop advances only when it keeps
    // one: "b" is erased and the walk resumes at "c".
    for (auto it = map.begin(); it != map.end();) it = it->second % 2 == 0 ? map.erase(it) : std::next(it);
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c"}));
    auto copy = map;
    copy.Remove("a");
    EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Keys(copy), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(copy.Contains("c"));
    EXPECT_FALSE(copy.Contains("a"));
}

} // namespace
} // namespace zemra
