/*
 * Checks the static props registry: how a binary file becomes props grouped by type, which creator
 * builds each one, and what remains after a failed load. Creators have to be registered before
 * Load, which picks one by id, then by type, then the default. The registry is shared by the
 * tests, and SetUp registers type 1, so each test has to begin with that type free. The failure
 * tests rest on one rule: a file that cannot be read to its end registers nothing.
 */
#include "zemra/gameplay/props_manager.h"

#include "support/thrown.h"
#include "test_props.h"
#include "zemra/base/reset_registry.h"
#include "zemra/data/buffer_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zemra {
namespace {

using test::CurrencyProps;
using test::PricedProps;
using test::SampleProps;
using test::SpecialProps;
using test::ThrownMessage;

class PropsManagerTest : public testing::Test {
protected:
    void SetUp() override {
        PropsManager::SetDefaultPropsItemCreator([] { return std::make_shared<PricedProps>(); });
        // A second creator for the same type throws, so this line works only on a registry that
        // has been reset.
        PropsManager::Register(1, [] { return std::make_shared<CurrencyProps>(); });
    }
};

// Encodes the registry's props of `types` back into a props file, one block per type.
std::vector<uint8_t> Encode(int8_t version, const std::vector<int32_t> &types) {
    BufferWriter writer;
    size_t total = 0;
    // The file header carries the number of props over all blocks, so it has to be summed before
    // the first block is written.
    for (int32_t type : types) total += PropsManager::GetPropsByType(type).size();
    writer.WriteSByte(version);
    writer.WriteInt32(static_cast<int32_t>(total));
    for (int32_t type : types) {
        const auto &props = PropsManager::GetPropsByType(type);
        writer.WriteUInt16(static_cast<uint16_t>(type));
        writer.WriteUInt16(static_cast<uint16_t>(props.size()));
        for (const auto &item : props) {
            writer.WriteInt32(item->Id());
            writer.WriteString(item->Name());
            // The cast is not checked at run time: it needs props built as PricedProps or a class
            // derived from it, as the creators in SetUp do.
            writer.WriteInt32(std::static_pointer_cast<PricedProps>(item)->price);
        }
    }
    return writer.GetBytes();
}

TEST_F(PropsManagerTest, SampleFileLoadsByBlockAndRoundTrips) {
    PropsManager::Load(SampleProps());
    EXPECT_EQ(PropsManager::Props().size(), 4u);
    ASSERT_EQ(PropsManager::GetPropsByType(1).size(), 2u);
    EXPECT_EQ(PropsManager::GetPropsByType(1)[0]->Id(), 1001);
    EXPECT_EQ(PropsManager::GetPropsByType(1)[1]->Id(), 1002);
    EXPECT_EQ(PropsManager::GetPropsByType(2).size(), 1u);
    EXPECT_EQ(PropsManager::GetName(1002), "钻石");
    EXPECT_EQ(PropsManager::GetType(2001), 2);
    // Read as a signed value, this type would be 40000 - 65536 = -25536.
    EXPECT_EQ(PropsManager::GetType(9001), 40000); // the Int16 type is read unsigned
    EXPECT_EQ(PropsManager::GetProps<PricedProps>(1002)->price, 100);
    EXPECT_NE(PropsManager::GetProps<CurrencyProps>(1001), nullptr);
    // The types are listed in the order of their blocks in the file, because the comparison covers
    // every byte.
    EXPECT_EQ(Encode(3, {1, 2, 40000}), SampleProps());
}

TEST_F(PropsManagerTest, CreatorByIdWinsOverTypeWhichWinsOverTheDefault) {
    // Prop 1002 also has type 1, so both an id creator and a type creator match it and the result
    // shows which one wins.
    PropsManager::RegisterById(1002, [] { return std::make_shared<SpecialProps>(); });
    PropsManager::Load(SampleProps());
    EXPECT_NE(std::dynamic_pointer_cast<SpecialProps>(PropsManager::GetProps(1002)), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<CurrencyProps>(PropsManager::GetProps(1001)), nullptr);
    const PropsItem &material = *PropsManager::GetProps(2001);
    // Compares the exact class: a dynamic cast to PricedProps would also accept CurrencyProps and
    // SpecialProps.
    EXPECT_EQ(typeid(material), typeid(PricedProps));
}

TEST_F(PropsManagerTest, RegisteringACreatorTwiceThrows) {
    // SetUp has already registered type 1, so a single call is enough here, while id 7 below needs
    // two.
    EXPECT_EQ(ThrownMessage([] { PropsManager::Register(1, [] { return std::make_shared<PricedProps>(); }); }),
              "The propsType creator(1) is already registered");
    PropsManager::RegisterById(7, [] { return std::make_shared<PricedProps>(); });
    EXPECT_EQ(ThrownMessage([] { PropsManager::RegisterById(7, [] { return std::make_shared<PricedProps>(); }); }),
              "The propsId creator(7) is already registered");
}

TEST_F(PropsManagerTest, UnknownIdsAndTypesThrow) {
    PropsManager::Load(SampleProps());
    EXPECT_EQ(ThrownMessage([] { PropsManager::GetProps(5); }), "物品（5）不存在");
    EXPECT_EQ(ThrownMessage([] { PropsManager::GetType(5); }), "物品（5）不存在");
    EXPECT_EQ(ThrownMessage([] { PropsManager::GetName(5); }), "物品（5）不存在");
    EXPECT_EQ(ThrownMessage([] { PropsManager::GetPropsByType(3); }), "物品类型（3）不存在");
    EXPECT_EQ(ThrownMessage([] { PropsManager::GetProps<SpecialProps>(2001); }),
              "Props 2001 is a PricedProps, not a SpecialProps");
}

TEST_F(PropsManagerTest, TruncatedFileRegistersNothing) {
    const auto whole = SampleProps();
    // Tries each possible cut, from an empty file to one that lacks only its last byte.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        std::string message = ThrownMessage([&] { PropsManager::Load(cut); });
        // Only the start of the message is compared, as the rest depends on where the cut falls.
        EXPECT_EQ(message.rfind("The props file was not loaded: 读取（", 0), 0u) << length << ": " << message;
        // Late cuts leave several complete props before the break, and those must not be
        // registered either.
        EXPECT_TRUE(PropsManager::Props().empty()) << length;
        EXPECT_TRUE(PropsManager::PropsByType().empty()) << length;
    }
    PropsManager::Load(whole); // the loader is usable again afterwards
    EXPECT_EQ(PropsManager::Props().size(), 4u);
}

TEST_F(PropsManagerTest, PropWithoutACreatorRegistersNothingFromItsFile) {
    // Drops the creators from SetUp, the default included, so type 1 can be registered again and
    // type 2 has none.
    ResetForTests();
    PropsManager::Register(1, [] { return std::make_shared<CurrencyProps>(); });
    // Props 1001 and 1002 have a creator, but the failure at 2001 keeps them out of the registry
    // too.
    EXPECT_EQ(ThrownMessage([] { PropsManager::Load(SampleProps()); }),
              "The props file was not loaded: No props creator for props 2001 of type 2: register one by id or type, "
              "or set a default creator");
    EXPECT_TRUE(PropsManager::Props().empty());
}

TEST_F(PropsManagerTest, NegativePropsCountIsRefused) {
    // After the version byte comes the props count as a signed Int32, here -1.
    std::vector<uint8_t> bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(ThrownMessage([&] { PropsManager::Load(bytes); }).find("is negative"), std::string::npos);
}

TEST_F(PropsManagerTest, LaterLoadsAddAndAReloadedIdReplacesTheEarlierProp) {
    PropsManager::Load(SampleProps());
    // Holding the earlier prop keeps it alive, so the reloaded one cannot be given the same
    // address and the comparison below is meaningful.
    auto first = PropsManager::GetProps(1001);
    PropsManager::Load(SampleProps());
    EXPECT_EQ(PropsManager::Props().size(), 4u);
    EXPECT_NE(PropsManager::GetProps(1001), first);
    // The id lookup replaces its entry, but the type list appends: 2 + 2 = 4.
    EXPECT_EQ(PropsManager::GetPropsByType(1).size(), 4u); // both generations stay in the type list
}

// A table of one props type whose records are id + the prop's fields.
class MaterialTable : public ConfigLoader<PropsItem> {};

TEST_F(PropsManagerTest, CustomPropsTakeTheGivenTypeAndTheTableLoader) {
    BufferWriter writer;
    writer.WriteSByte(1);
    writer.WriteInt32(2);
    // The records follow the count directly, with no block header for type and size; the type
    // comes from the argument of LoadCustomProps.
    for (int32_t id : {3001, 3002}) {
        writer.WriteInt32(id);
        writer.WriteString("材料" + std::to_string(id));
        writer.WriteInt32(id / 1000);
    }
    auto bytes = writer.GetBytes();
    MaterialTable table;
    PropsManager::LoadCustomProps(bytes, table, 1);
    ASSERT_EQ(PropsManager::GetPropsByType(1).size(), 2u);
    EXPECT_EQ(PropsManager::GetName(3002), "材料3002");
    EXPECT_EQ(PropsManager::GetType(3001), 1);
    // The given type also selects the creator, so type 1 yields CurrencyProps. The price is 3001 /
    // 1000 = 3 in integer division.
    EXPECT_EQ(PropsManager::GetProps<CurrencyProps>(3001)->price, 3);
    EXPECT_EQ(table.Reader.Pos(), static_cast<int32_t>(bytes.size())); // not reset

    std::vector<uint8_t> empty{1, 0, 0, 0, 0};
    PropsManager::LoadCustomProps(empty, table, 77);
    // Loading no records still makes the type known: the list is empty, whereas an unknown type
    // would throw.
    EXPECT_TRUE(PropsManager::GetPropsByType(77).empty());
}

} // namespace
} // namespace zemra
