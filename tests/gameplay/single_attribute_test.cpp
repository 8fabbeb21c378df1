/*
 * Checks the arithmetic and the bookkeeping of one attribute. Bonuses sit in a base and a final
 * layer, and in each layer the flat amounts are added before the summed fractions are applied; the
 * final layer starts from the result of the base layer. Changes mark the value as stale and the
 * next read recomputes it, so several tests depend on whether Value() was called between two
 * steps. An attached effect is told of changes and reads the new value during the call.
 */
#include "zemra/gameplay/single_attribute.h"

#include "recording_attribute_effect.h"
#include "support/thrown.h"
#include "zemra/gameplay/single_attribute_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zemra {
namespace {

using RecordingEffect = test::RecordingAttributeEffect;

struct Layered {
    float base;
    std::vector<BonusData> bonuses;
    float expected;
};

TEST(SingleAttributeTest, ValueAddsFlatAmountsBeforeFractionsLayerByLayerWithinTheRange) {
    const float inf = std::numeric_limits<float>::infinity();
    // Fractions within a layer are summed: -0.7 and -0.8 make -1.5, so the factor would be -0.5
    // and the result is held at 0, where multiplying them would leave 6. A negative base is not
    // held at 0, as -50 * (1 + 1) = -100 shows. The last case gives (0.1 + 0.2) * 1.1 = 0.33 and
    // then (0.33 + 0.3) * 1.1 = 0.693.
    const Layered cases[] = {
        {100, {}, 100},
        {100, {BonusData(20, 0.5f, false), BonusData(10, 0.1f, true)}, 209}, // ((100+20)*1.5+10)*1.1
        {100, {BonusData(0, -0.7f, false), BonusData(0, -0.8f, false)}, 0},  // base part floored at 0
        {100, {BonusData(0, -1.5f, false), BonusData(30, 0, true)}, 30},
        {100, {BonusData(50, 0, true), BonusData(0, -3, true)}, 0}, // final part floored at 0
        {-50, {BonusData(0, 1, false)}, -100},
        {800000, {BonusData(0, 0.5f, false)}, 900000},   // default maximum
        {-800000, {BonusData(0, 0.5f, false)}, -900000}, // default minimum
        {inf, {}, 900000},
        {0.1f, {BonusData(0.2f, 0.1f, false), BonusData(0.3f, 0.1f, true)}, 0.693f},
    };
    for (const Layered &c : cases) {
        SingleAttribute attribute;
        attribute.SetBaseValue(c.base);
        for (const BonusData &bonus : c.bonuses) attribute.AddBonus(bonus);
        EXPECT_FLOAT_EQ(attribute.Value(), c.expected) << "base " << c.base;
    }
}

TEST(SingleAttributeTest, ArithmeticIsSinglePrecision) {
    SingleAttribute attribute;
    attribute.SetBaseValue(0.1f);
    attribute.AddBonus(BonusData(0.2f, 0.1f, false));
    attribute.AddBonus(BonusData(0.3f, 0.1f, true));
    // Follows the order of the layers, and storing each result in a float rounds it before the
    // next step. Another order or a wider type could change the last bits.
    float b = (0.1f + 0.2f) * (1 + 0.1f);
    float f = (0.3f + b) * (1 + 0.1f);
    EXPECT_EQ(attribute.Value(), f); // bit for bit, not the double result rounded afterwards
}

TEST(SingleAttributeTest, NotANumberPassesTheRangeUnchanged) {
    SingleAttribute attribute;
    // Comparisons with NaN are false, so neither limit applies to it.
    attribute.SetBaseValue(std::nanf(""));
    EXPECT_TRUE(std::isnan(attribute.Value()));
}

TEST(SingleAttributeTest, RangeAppliesAtTheNextRecomputationOnly) {
    SingleAttribute attribute;
    attribute.SetBaseValue(-20);
    EXPECT_EQ(attribute.Value(), -20);
    // A new limit does not mark the value as stale, so the next read still gives -20.
    attribute.SetMinValue(0);
    EXPECT_EQ(attribute.Value(), -20);
    // The bonus forces a recomputation: -20 - 5 = -25, which the minimum raises to 0.
    attribute.AddBonus(BonusData(-5, 0, false));
    EXPECT_EQ(attribute.Value(), 0);
}

TEST(SingleAttributeTest, SameBonusIsAddedOnceAndAddReturnsTheStaleFlag) {
    SingleAttribute attribute;
    attribute.SetBaseValue(10);
    BonusData bonus(5, 0, false);
    EXPECT_TRUE(attribute.AddBonus(bonus));
    EXPECT_TRUE(attribute.AddBonus(bonus)); // refused, but the value was not read in between
    EXPECT_EQ(attribute.Value(), 15);
    // The read above cleared the stale flag and the refused bonus does not set it again, so the
    // same call now returns false.
    EXPECT_FALSE(attribute.AddBonus(bonus));
    BonusData copy = bonus;
    // A plain copy shares the id and would be refused as the same bonus; with its own id it counts
    // again, 10 + 5 + 5 = 20.
    copy.GenNewId();
    EXPECT_TRUE(attribute.AddBonus(copy));
    EXPECT_EQ(attribute.Value(), 20);
}

TEST(SingleAttributeTest, UpdateAndRemoveActOnTheLayerOfTheBonusFlag) {
    SingleAttribute attribute;
    BonusData bonus(20, 0, false);
    attribute.AddBonus(bonus);
    bonus.Value = 30;
    EXPECT_TRUE(attribute.UpdateBonus(bonus));
    EXPECT_EQ(attribute.Value(), 30);
    // The flag decides which layer is searched, so changing it on a bonus that is already held
    // makes that bonus impossible to find until it is changed back.
    bonus.Final = true; // the final layer does not hold it
    EXPECT_FALSE(attribute.UpdateBonus(bonus));
    EXPECT_FALSE(attribute.RemoveBonus(bonus));
    bonus.Final = false;
    EXPECT_TRUE(attribute.RemoveBonus(bonus));
    EXPECT_FALSE(attribute.RemoveBonus(bonus));
    EXPECT_EQ(attribute.Value(), 0);
}

TEST(SingleAttributeTest, EffectHearsEveryRealChangeAndReadsTheNewValue) {
    auto effect = std::make_shared<RecordingEffect>();
    SingleAttribute attribute;
    attribute.Type = 3;
    attribute.SetEffect(effect);
    BonusData bonus(5, 0, true);
    attribute.SetBaseValue(10);
    attribute.AddBonus(bonus);
    attribute.AddBonus(bonus);                     // refused: no notification
    attribute.RemoveBonus(BonusData(1, 1, false)); // not held: no notification
    // The limit lies below the current 15, and still nothing is reported until the bonus is
    // removed and the value returns to 10.
    attribute.SetMaxValue(12);                     // no notification
    attribute.RemoveBonus(bonus);
    EXPECT_EQ(effect->seen, (std::vector<std::string>{"3=10", "3=15", "3=10"}));
}

TEST(SingleAttributeTest, RemoveAllBonusSetsTheBaseValueWithoutClamping) {
    auto effect = std::make_shared<RecordingEffect>();
    SingleAttribute attribute;
    attribute.SetBaseValue(100);
    attribute.AddBonus(BonusData(50, 0, false));
    attribute.SetMaxValue(80);
    // Attached after the other changes, so the log holds only what RemoveAllBonus reports; the
    // type in it is the default 0.
    attribute.SetEffect(effect);
    attribute.RemoveAllBonus();
    EXPECT_EQ(attribute.Value(), 100);
    EXPECT_EQ(effect->seen, std::vector<std::string>{"0=100"});
}

TEST(SingleAttributeTest, CloneCopiesLayersAndValuesButNotTypeEffectOrRange) {
    auto effect = std::make_shared<RecordingEffect>();
    SingleAttribute source, target, empty;
    source.SetBaseValue(100);
    source.AddBonus(BonusData(20, 0.5f, false));
    source.AddBonus(BonusData(10, 0.1f, true));
    target.Type = 9;
    // The source is worth 209, so a result of 150 shows that the target keeps its own maximum.
    target.SetMaxValue(150);
    target.AddBonus(BonusData(1000, 0, true));
    target.SetEffect(effect);
    source.CloneTo(target);
    EXPECT_EQ(target.Type, 9);
    EXPECT_EQ(target.AttributeEffect(), effect);
    EXPECT_EQ(target.Value(), 150); // source's layers, target's range
    empty.CloneTo(target);
    EXPECT_EQ(target.Value(), 0); // a source that never held a bonus gives empty layers
    // Cloning changes the target's value without telling its effect.
    EXPECT_TRUE(effect->seen.empty());
}

TEST(SingleAttributeTest, PoolRecyclingEmptiesTheLayersAndDropsTheEffectOnce) {
    auto &pool = *SingleAttributePool::Instance();
    auto attribute = pool.Allocate();
    attribute->SetEffect(std::make_shared<RecordingEffect>());
    attribute->SetBaseValue(10);
    attribute->AddBonus(BonusData(5, 0, false));
    pool.Recycle(attribute);
    EXPECT_EQ(attribute->AttributeEffect(), nullptr);
    // A second recycle is refused, so the pool cannot hand the same object to two users.
    EXPECT_EQ(test::ThrownMessage([&] { pool.Recycle(attribute); }), "对象（SingleAttribute）已经被回收了");
    auto again = pool.Allocate();
    EXPECT_EQ(again, attribute);
    again->SetBaseValue(10);
    // A bonus left over from the first use would make this 15.
    EXPECT_EQ(again->Value(), 10);
}

} // namespace
} // namespace zemra
