/*
 * Checks the bundle of props that belongs to one owner prop: its flat integer form, its text form
 * and its reuse through a pool. The integer list holds the owner id and a count, then an id and
 * count pair per entry, and reading it back looks the owner up in PropsManager, so SetUp must load
 * the sample props first. Lifetime follows an explicit reference count, separate from the
 * shared_ptr that holds the object.
 */
#include "zemra/gameplay/props_content.h"

#include "support/thrown.h"
#include "test_props.h"
#include "zemra/gameplay/props_manager.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::PricedProps;
using test::ThrownMessage;
using Ints = std::vector<int32_t>;

class PropsContentTest : public testing::Test {
protected:
    void SetUp() override {
        // Load builds its props through the creators, so the default one has to be set before it.
        PropsManager::SetDefaultPropsItemCreator([] { return std::make_shared<PricedProps>(); });
        PropsManager::Load(test::SampleProps());
    }
};

TEST_F(PropsContentTest, ContentOfAPropSerialisesOwnerCountAndEntries) {
    auto content = PropsManager::GetProps(1001)->GetContent(5);
    EXPECT_EQ(content->Serialize(), (Ints{1001, 5, 1001, 5}));
    const Ints ignore{1001};
    // The ignore list drops entries only; the leading owner id and count stay, even though the
    // owner has the ignored id.
    EXPECT_EQ(content->Serialize(ignore), (Ints{1001, 5}));
    content->AddContent(1002, 2);
    content->AddContent(9001, 7);
    EXPECT_EQ(content->Serialize(ignore), (Ints{1001, 5, 1002, 2, 9001, 7}));
    // A newly created content gives no list at all, not an empty one.
    EXPECT_EQ(PropsContent::Create()->Serialize(), std::nullopt);
}

TEST_F(PropsContentTest, DeserialiseRoundTripsAndPrintsItsText) {
    auto content = PropsContent::Create();
    const Ints data{1001, 5, 1001, 5};
    content->Deserialize(data);
    EXPECT_EQ(content->Owner, PropsManager::GetProps(1001));
    EXPECT_EQ(content->Count, 5);
    EXPECT_EQ(content->Contents, (std::vector<PropsInfo>{{1001, 5}}));
    EXPECT_EQ(content->ToString(), "count: 5, contents: (id: 1001, count: 5), ");
    EXPECT_EQ(content->Serialize(), data);

    content->Deserialize(Ints{1002, 3, 2001, 4}); // adds to the entries already there
    EXPECT_EQ(content->Owner->Id(), 1002);
    EXPECT_EQ(content->ToString(), "count: 3, contents: (id: 1001, count: 5), (id: 2001, count: 4), ");
    // An empty list is accepted and neither adds nor clears entries.
    content->Deserialize(Ints{});
    EXPECT_EQ(content->Contents.size(), 2u);
}

TEST_F(PropsContentTest, DamagedListsAreRefusedAndChangeNothing) {
    struct Case {
        Ints data;
        std::string message;
    };
    // The first two lists fail on their odd length. The third has an even length and fails on its
    // owner id 4242, which is not loaded.
    const Case cases[] = {
        {{1001},
         "PropsContent: the serialised list has odd length 1 (owner id, count, then id and count pairs); "
         "nothing was read"},
        {{1001, 5, 1002},
         "PropsContent: the serialised list has odd length 3 (owner id, count, then id and count "
         "pairs); nothing was read"},
        {{4242, 5, 1001, 1}, "物品（4242）不存在"},
    };
    for (const Case &c : cases) {
        // A new content per case, so a change left by one list cannot show up in the check of the
        // next.
        auto content = PropsManager::GetProps(2001)->GetContent(9);
        EXPECT_EQ(ThrownMessage([&] { content->Deserialize(c.data); }), c.message);
        EXPECT_EQ(content->Serialize(), (Ints{2001, 9, 2001, 9}));
    }
}

TEST_F(PropsContentTest, LastReleaseRecyclesIntoThePool) {
    auto content = PropsManager::GetProps(1001)->GetContent(5);
    PropsContent *address = content.get();
    // GetContent hands the object out with one reference, so this makes two and it takes two
    // releases to recycle it.
    content->Retain();
    content->Release();
    EXPECT_EQ(content->RefCount(), 1);
    EXPECT_NE(content->Owner, nullptr);
    content->Release();
    EXPECT_EQ(content->Owner, nullptr);
    EXPECT_TRUE(content->Contents.empty());
    content.reset();

    auto again = PropsContent::Create();
    EXPECT_EQ(again.get(), address);
    EXPECT_EQ(again->RefCount(), 1);
    EXPECT_EQ(again->Count, 0);
    // The pooled object is in use by again, so this call has to supply a different one.
    EXPECT_NE(PropsContent::Create().get(), address);
}

TEST_F(PropsContentTest, ReleaseWithoutAReferenceThrows) {
    auto content = PropsContent::Create();
    content->Release();
    EXPECT_EQ(ThrownMessage([&] { content->Release(); }), "PropsContent released more often than it was retained");
    EXPECT_EQ(PropsContent::Create(), content); // pooled once, not twice
    EXPECT_NE(PropsContent::Create(), content);
}

} // namespace
} // namespace zemra
