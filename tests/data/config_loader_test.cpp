/*
 * Checks tables that load binary rows and offer them by position, by id or by group. Load reads a
 * signed version byte and an Int32 row count, then has the items read their own fields in turn, so
 * an item's Load must consume exactly its row. Lists append, maps let a later id win, and grouped
 * tables also require rows of one group to be adjacent. A truncated table keeps the rows already
 * read, while a group order error leaves none of its rows behind. A grouped table needs Unload
 * before the same data is loaded again.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/config_group_list.h"
#include "zemra/data/config_group_map.h"
#include "zemra/data/config_header.h"
#include "zemra/data/config_list.h"
#include "zemra/data/config_map.h"
#include "zemra/data/config_map_list.h"

#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using Bytes = std::vector<uint8_t>;

// A row of the sample table: Int32 id, String name, Int16 hp.
class HeroItem : public IConfigItem {
public:
    int32_t Id() const override { return id; }
    void Load(BufferReader &reader) override {
        id = reader.ReadInt32();
        name = reader.ReadString();
        hp = reader.ReadInt16();
    }
    int32_t id = 0;
    std::string name;
    int16_t hp = 0;
};

// A row of a grouped table: Int32 id, Int32 group id.
class StageItem : public IConfigItem, public IConfigGroupItem {
public:
    int32_t Id() const override { return id; }
    int32_t GroupId() const override { return group; }
    void Load(BufferReader &reader) override {
        id = reader.ReadInt32();
        group = reader.ReadInt32();
    }
    int32_t id = 0, group = 0;
};

// The sample table, byte by byte: version 2, three heroes.
const Bytes kHeroTable = {
    0x02,                                                             // version (signed byte)
    0x00, 0x00, 0x00, 0x03,                                           // item count (Int32)
    0x00, 0x00, 0x00, 0x0A, 0x00, 0x03, 'A',  'n',  'n',  0x00, 0x64, // 10 "Ann" 100
    0x00, 0x00, 0x00, 0x14, 0x00, 0x03, 0xE6, 0x9D, 0x8E, 0x01, 0x2C, // 20 "李" 300
    0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0xFF, 0xFF,                   // 10 "" -1
};

// Builds a table in the layout StageItem reads: version byte, big-endian row count, then id and
// group for each row. Shifting by 24, 16, 8 and 0 puts the high byte first, so 258 becomes 0 0 1
// 2.
Bytes StageTable(const std::vector<std::pair<int32_t, int32_t>> &rows, int8_t version = 1) {
    Bytes bytes{static_cast<uint8_t>(version)};
    auto put = [&](int32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    };
    put(static_cast<int32_t>(rows.size()));
    for (auto [id, group] : rows) {
        put(id);
        put(group);
    }
    return bytes;
}

TEST(ConfigLoaderTest, ListReadsTheEnvelopeAndRowsInFileOrder) {
    ConfigList<HeroItem> table;
    table.Load(kHeroTable);
    EXPECT_EQ(table.Version(), 2);
    EXPECT_EQ(table.ItemCount(), 3);
    ASSERT_EQ(table.Items().size(), 3u);
    EXPECT_EQ(table.GetItem(0).name, "Ann");
    EXPECT_EQ(table.GetItem(1).name, "李");
    EXPECT_EQ(table.GetItem(1).hp, 300);
    EXPECT_EQ(table.GetItem(2).hp, -1);
    EXPECT_EQ(table.Reader.Pos(), 0);
}

TEST(ConfigLoaderTest, ListIndexedFromOneRejectsZeroAndPastTheEnd) {
    ConfigList<HeroItem> table(true);
    table.Load(kHeroTable);
    EXPECT_EQ(table.GetItem(1).id, 10);
    EXPECT_EQ(table.GetItem(3).id, 10);
    // The upper bound in the message is exclusive: with three rows counted from 1, index 4 is
    // already refused.
    EXPECT_EQ(test::ThrownMessage([&] { table.GetItem(0); }), "ConfigList（ConfigList`1）指定索引（0）超出范围（1~4）");
    EXPECT_EQ(test::ThrownMessage([&] { table.GetItem(4); }), "ConfigList（ConfigList`1）指定索引（4）超出范围（1~4）");
}

TEST(ConfigLoaderTest, MapKeepsTheLaterRowOfAnIdAndMapListKeepsBoth) {
    ConfigMap<HeroItem> map;
    map.Load(kHeroTable);
    EXPECT_EQ(map.Items().size(), 2u);
    // Id 10 occurs twice, with hp 100 and then -1; the later row takes the place of the earlier.
    EXPECT_EQ(map.GetItem(10).hp, -1);
    EXPECT_TRUE(map.HasItem(20));
    EXPECT_FALSE(map.HasItem(30));
    EXPECT_EQ(test::ThrownMessage([&] { map.GetItem(30); }), "ConfigMap（ConfigMap`1）配置数据（30）不存在");

    ConfigMapList<HeroItem> mapList;
    mapList.Load(kHeroTable);
    EXPECT_EQ(mapList.ListItems().size(), 3u);
    EXPECT_EQ(mapList.GetItemByIndex(0).hp, 100);
    EXPECT_EQ(mapList.GetItemById(10).hp, -1);
    EXPECT_EQ(test::ThrownMessage([&] { mapList.GetItemByIndex(3); }),
              "ConfigMapList（ConfigMapList`1）指定索引（3）超出范围（0~3）");
    EXPECT_EQ(test::ThrownMessage([&] { mapList.GetItemById(7); }),
              "ConfigMapList（ConfigMapList`1）配置数据（7）不存在");
}

// A table class of the game is named by its own class in messages.
class HeroTable : public ConfigList<HeroItem> {};

TEST(ConfigLoaderTest, MessagesNameTheTablesOwnClass) {
    HeroTable table;
    EXPECT_EQ(test::ThrownMessage([&] { table.GetItem(0); }), "ConfigList（HeroTable）指定索引（0）超出范围（0~0）");
}

TEST(ConfigLoaderTest, GroupsCollectAdjacentRows) {
    ConfigGroup<StageItem> table;
    table.Load(StageTable({{1, 1}, {2, 1}, {3, 2}, {4, 2}}));
    EXPECT_EQ(table.GroupCount(), 2);
    EXPECT_EQ(table.GetGroupItemCount(1), 2);
    EXPECT_EQ(table.GetGroup(2)[1]->id, 4);
    EXPECT_FALSE(table.HasGroup(3));
    EXPECT_EQ(test::ThrownMessage([&] { table.GetGroup(3); }), "StageItem配置数据不存在：3");
    EXPECT_EQ(test::ThrownMessage([&] { table.GetGroupItemCount(3); }), "StageItem配置数据不存在：3");
}

TEST(ConfigLoaderTest, GroupIdMinusOneIsAnOrdinaryGroup) {
    ConfigGroup<StageItem> table;
    // -1 must not double as a marker for no group yet, or these rows would lose their group.
    table.Load(StageTable({{1, -1}, {2, -1}}));
    EXPECT_EQ(table.GetGroupItemCount(-1), 2);
}

TEST(ConfigLoaderTest, NonAdjacentGroupRowsFailAndLeaveNothingBehind) {
    ConfigGroupList<StageItem> table;
    EXPECT_EQ(test::ThrownMessage([&] {
                  // Group 1 returns after group 2 began. Rows count from 0: the 5-byte head plus
                  // two rows of 8 bytes puts row 2 at 5 + 16 = 21.
                  table.Load(StageTable({{1, 1}, {2, 2}, {3, 1}}));
              }),
              "ConfigGroupList`1: rows of group 1 are not adjacent (row 2 at offset 21)");
    EXPECT_EQ(table.GroupCount(), 0);
    EXPECT_TRUE(table.Items().empty());
}

TEST(ConfigLoaderTest, SecondLoadWithoutUnloadDoublesAListAndFailsAGroup) {
    ConfigList<HeroItem> list;
    list.Load(kHeroTable);
    list.Load(kHeroTable);
    EXPECT_EQ(list.Items().size(), 6u);

    ConfigGroupMap<StageItem> groups;
    const Bytes table = StageTable({{1, 1}, {2, 2}});
    groups.Load(table);
    // Group 1 is already there from the first load, so its row is refused; the earlier contents
    // stay in place.
    EXPECT_THROW(groups.Load(table), ZemraException);
    EXPECT_EQ(groups.GroupCount(), 2);
    EXPECT_EQ(groups.Items().size(), 2u);
    groups.Unload();
    groups.Load(table);
    EXPECT_EQ(groups.GetItem(2).group, 2);
    EXPECT_EQ(test::ThrownMessage([&] { groups.GetItem(5); }), "ConfigGroupMap（ConfigGroupMap`1）配置数据（5）不存在");
}

TEST(ConfigLoaderTest, GroupListLooksUpByPosition) {
    ConfigGroupList<StageItem> table(true);
    table.Load(StageTable({{1, 5}, {2, 5}, {3, 6}}));
    EXPECT_EQ(table.GetItem(3).id, 3);
    EXPECT_EQ(table.GetGroupItemCount(5), 2);
    EXPECT_EQ(test::ThrownMessage([&] { table.GetItem(0); }),
              "ConfigGroupList（ConfigGroupList`1）指定索引（0）超出范围（1~4）");
    table.Unload();
    EXPECT_TRUE(table.Items().empty());
    EXPECT_EQ(table.GroupCount(), 0);
}

TEST(ConfigLoaderTest, EmptyTableAndNegativeVersion) {
    ConfigMap<HeroItem> table;
    // With no rows the item type does not matter, so the stage builder can serve a HeroItem table.
    // The version -1 is stored as FF and must be read back signed.
    table.Load(StageTable({}, -1));
    EXPECT_EQ(table.Version(), -1);
    EXPECT_EQ(table.ItemCount(), 0);
    EXPECT_TRUE(table.Items().empty());
}

TEST(ConfigLoaderTest, TruncatedTableThrowsTheRangeErrorAndKeepsEarlierRows) {
    Bytes cut(kHeroTable.begin(), kHeroTable.end() - 1);
    ConfigList<HeroItem> table;
    // The full table is 35 bytes: 5 + 11 + 11 + 8. The last row starts at 27, its id and empty
    // name take 6, so hp begins at 33 and lacks one byte.
    EXPECT_EQ(test::ThrownMessage([&] { table.Load(cut); }), "读取（pos + size = 33 + 2 = 35）超出buffer(34)范围");
    EXPECT_EQ(table.Items().size(), 2u);
    EXPECT_THROW(ConfigList<HeroItem>().Load(Bytes{1, 0, 0}), ZemraException);
}

TEST(ConfigLoaderTest, TruncatedGroupedTableKeepsEachEarlierRowInItsGroup) {
    Bytes cut = StageTable({{1, 7}, {1, 7}, {2, 8}});
    // Leaves 26 of 29 bytes: the third row, starting at 21, has its id but only one byte of its
    // group.
    cut.resize(cut.size() - 3);
    ConfigGroupMap<StageItem> table;
    EXPECT_THROW(table.Load(cut), ZemraException);
    EXPECT_EQ(table.GroupCount(), 1);
    EXPECT_EQ(table.GetGroupItemCount(7), 2);
    EXPECT_EQ(table.Items().size(), 1u); // one id, the later row
    // Both views hold the same object, here the second row, not copies of it.
    EXPECT_EQ(&table.GetItem(1), table.GetGroup(7)[1].get());
}

TEST(ConfigLoaderTest, NegativeItemCountIsRejected) {
    ConfigList<HeroItem> table;
    EXPECT_EQ(test::ThrownMessage([&] {
                  // FF FF FF FE is -2 as Int32; offset 1 is where the count begins, behind the
                  // version byte.
                  table.Load(Bytes{1, 0xFF, 0xFF, 0xFF, 0xFE});
              }),
              "ConfigList`1: item count -2 at offset 1 is negative");
}

TEST(ConfigLoaderTest, TableKeepsItsOwnCopyOfTheBytes) {
    ConfigList<HeroItem> table;
    {
        // The source goes out of scope before the table's reader is used again, so a reader still
        // pointing at it would dangle.
        Bytes temporary = kHeroTable;
        table.Load(temporary);
    }
    table.Reader.SetPos(0);
    EXPECT_EQ(table.Reader.ReadSByte(), 2);
    // After the version byte this reads the Int32 row count, which shows that ReadId takes a plain
    // Int32.
    EXPECT_EQ(table.ReadId(), 3);
}

} // namespace
} // namespace zemra
