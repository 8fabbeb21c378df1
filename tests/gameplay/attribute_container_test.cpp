/*
 * Checks a container that keeps attributes by integer type and passes bonus, base value and effect
 * calls on to the attribute of that type. Values are read back through the container, while a
 * recording effect logs what a listener reads at the moment of a change. Removed attributes go to
 * a shared pool, so one test keeps the handle returned by AddAttribute to look at the object after
 * its removal and to recognise it when it is handed out again.
 */
#include "zemra/gameplay/attribute_container.h"

#include "recording_attribute_effect.h"
#include "support/thrown.h"
#include "zemra/gameplay/single_attribute_pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemra {
namespace {

using RecordingEffect = test::RecordingAttributeEffect;

constexpr int32_t kAttack = 1, kSpeed = 2, kAbsent = 99;

TEST(AttributeContainerTest, AttributesComputeFromBaseAndBonusesByType) {
    AttributeContainer container;
    auto effect = std::make_shared<RecordingEffect>();
    container.AddAttribute(kAttack, 100, effect);
    container.AddAttribute(kSpeed, 5);
    // The flag picks the layer: the base layer gives (100 + 20) * 1.5 = 180, and the final layer
    // works on that result, (180 + 10) * 1.1 = 209.
    BonusData base(20, 0.5f, false), final(10, 0.1f, true);
    container.AddBonus(kAttack, base);
    container.AddBonus(kAttack, final);
    EXPECT_FLOAT_EQ(container.GetAttributeValue(kAttack), 209);
    EXPECT_EQ(container.GetAttributeValue(kSpeed), 5);
    base.Value = 30;
    // The held bonus takes the new amount, so the base layer becomes (100 + 30) * 1.5 = 195, which
    // is the whole value once the final bonus is removed.
    EXPECT_TRUE(container.UpdateBonus(kAttack, base));
    container.RemoveBonus(kAttack, final);
    EXPECT_EQ(container.GetAttributeValue(kAttack), 195);
    EXPECT_TRUE(container.SetAttributeBaseValue(kAttack, 10));
    EXPECT_EQ(container.GetAttributeValue(kAttack), 60);
    // One entry per change, starting with the base value set while the attribute was added. The
    // 225.5 is (195 + 10) * 1.1, the state between UpdateBonus and RemoveBonus, which none of the
    // reads above sees.
    EXPECT_EQ(effect->seen, (std::vector<std::string>{"1=100", "1=180", "1=209", "1=225.5", "1=195", "1=60"}));
}

TEST(AttributeContainerTest, AbsentTypesDoNothingReturnFalseOrZero) {
    AttributeContainer container;
    // The calls up to SetAttributeEffect have no result to check here; they pass by not throwing
    // and by leaving the type absent, as the last two checks confirm.
    container.AddBonus(kAbsent, BonusData(1, 0, false));
    container.RemoveBonus(kAbsent, BonusData(1, 0, false));
    container.RemoveAttribute(kAbsent);
    SingleAttribute other;
    container.CloneAttributeTo(kAbsent, other);
    container.SetAttributeEffect(kAbsent, std::make_shared<RecordingEffect>());
    EXPECT_FALSE(container.UpdateBonus(kAbsent, BonusData(1, 0, false)));
    EXPECT_FALSE(container.SetAttributeBaseValue(kAbsent, 3));
    EXPECT_EQ(container.GetAttributeValue(kAbsent), 0);
    EXPECT_FALSE(container.HasAttribute(kAbsent));
    EXPECT_EQ(container.GetAttribute(kAbsent), nullptr);
}

TEST(AttributeContainerTest, AddingATypeTwiceThrowsAndKeepsTheFirst) {
    AttributeContainer container;
    container.AddAttribute(kAttack, 1);
    EXPECT_EQ(test::ThrownMessage([&] { container.AddAttribute(kAttack, 2); }),
              "AttributeContainer: attribute type 1 is already added");
    EXPECT_EQ(container.GetAttributeValue(kAttack), 1);
}

TEST(AttributeContainerTest, RemovingAnAttributeShowsThePlainBaseValueThenRecyclesIt) {
    AttributeContainer container;
    auto effect = std::make_shared<RecordingEffect>();
    auto attack = container.AddAttribute(kAttack, 100, effect);
    container.AddBonus(kAttack, BonusData(50, 0, false));
    std::vector<float> inCallback;
    // The bonuses are gone when the callback runs, so it reads 100 and not 150.
    container.RemoveAttribute(kAttack, [&](SingleAttribute &attribute) { inCallback.push_back(attribute.Value()); });
    EXPECT_EQ(inCallback, std::vector<float>{100});
    EXPECT_EQ(effect->seen.back(), "1=100");
    EXPECT_FALSE(container.HasAttribute(kAttack));
    EXPECT_TRUE(attack->Recycled());
    EXPECT_EQ(attack->AttributeEffect(), nullptr);

    // The pooled object comes back with a new type, base value and effect, and a stale value.
    auto speed = container.AddAttribute(kSpeed, 7);
    EXPECT_EQ(speed, attack);
    EXPECT_EQ(speed->Type, kSpeed);
    EXPECT_EQ(container.GetAttributeValue(kSpeed), 7);
}

TEST(AttributeContainerTest, RemoveAllAttributesEmptiesTheContainer) {
    AttributeContainer container;
    container.AddAttribute(kAttack, 1);
    container.AddAttribute(kSpeed, 2);
    std::vector<int32_t> seen;
    // Type can still be read in the callback, so a caller can tell which attribute is going.
    container.RemoveAllAttributes([&](SingleAttribute &attribute) { seen.push_back(attribute.Type); });
    EXPECT_EQ(seen, (std::vector<int32_t>{kAttack, kSpeed}));
    EXPECT_EQ(container.GetAttributeValue(kAttack), 0);
    EXPECT_EQ(container.GetAttributeValue(kSpeed), 0);
    EXPECT_EQ(SingleAttributePool::Instance()->Count(), 2);
}

TEST(AttributeContainerTest, CloneAndEffectReplacementTouchOnlyThatAttribute) {
    AttributeContainer container;
    container.AddAttribute(kAttack, 100);
    container.AddBonus(kAttack, BonusData(0, 1, true));
    SingleAttribute copy;
    container.CloneAttributeTo(kAttack, copy);
    EXPECT_EQ(copy.Value(), 200);
    auto effect = std::make_shared<RecordingEffect>();
    container.SetAttributeEffect(kAttack, effect);
    // Replacing the effect sends no notification, unlike adding an attribute together with its
    // effect, which reports the base value.
    EXPECT_TRUE(effect->seen.empty());
    EXPECT_EQ(container.GetAttribute(kAttack)->AttributeEffect(), effect);
}

} // namespace
} // namespace zemra
