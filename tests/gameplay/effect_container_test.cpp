/*
 * Checks how timed effects are added, ticked, counted and removed by their container, using
 * effects that write their hooks to one shared journal. SetUp clears the journal and registers the
 * effect classes with the pool, so it has to run before Make asks the pool for an object. Much of
 * the file concerns timing: a removal requested during an update only marks the effect, and the
 * entry goes when an update reaches it, whereas a removal outside an update acts at once. The two
 * paths also differ in the hooks they run.
 */
#include "zemra/gameplay/effect_container.h"

#include "zemra/runtime/object_pool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zemra {
namespace {

struct Hero {
    std::string name;
};

std::vector<std::string> journal;

// Writes every hook to the journal as "<name>.<hook>"; `onUpdate` runs inside its Update.
class LoggedEffect : public EffectBase<Hero *> {
public:
    std::string name = "effect";
    std::function<void()> onUpdate;

    // Reads Owner, so the container has to set Owner before it calls this hook.
    void OnAdd() override { journal.push_back(name + ".add(" + Owner->name + ")"); }
    void OnRemove() override { journal.push_back(name + ".remove"); }
    void OnDestroy() override { journal.push_back(name + ".destroy"); }
    void Update(float dt) override {
        // The countdown comes first, so onUpdate already sees the reduced lifetime and, when the
        // time has run out, an effect marked for removal.
        EffectBase::Update(dt);
        if (onUpdate) onUpdate();
    }
};
class Burn : public LoggedEffect {};
class Shield : public LoggedEffect {};
class Haste : public LoggedEffect {};

constexpr int kBurn = 1, kShield = 2, kHaste = 3;

class EffectContainerTest : public testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        // The number given here is the type under which the container later finds the effect, as
        // in HasEffect(kBurn).
        pool.Register<Burn>(kBurn);
        pool.Register<Shield>(kShield);
        pool.Register<Haste>(kHaste);
        effects.Owner = &hero;
    }
    template <typename E> std::shared_ptr<E> Make(const std::string &name, float lifeTime, bool infinite = false) {
        auto effect = pool.Get<E>();
        effect->name = name;
        effect->LifeTime = lifeTime;
        effect->Infinite = infinite;
        return effect;
    }

    // Members are destroyed in reverse order, so the pool and the hero outlive the container
    // declared after them.
    ObjectPool pool;
    Hero hero{"hero"};
    EffectContainer<Hero *> effects;
};

TEST_F(EffectContainerTest, EffectExpiresInTheUpdateThatEndsItsLifetime) {
    auto burn = Make<Burn>("burn", 1);
    effects.AddEffect(burn);
    EXPECT_EQ(burn->Owner, &hero);
    for (int i = 0; i < 2; ++i) effects.Update(0.4f);
    EXPECT_TRUE(effects.HasEffect(kBurn));
    EXPECT_EQ(journal, std::vector<std::string>{"burn.add(hero)"});
    // The lifetime goes 1, 0.6, 0.2 and then below zero, so the third update both ends the effect
    // and removes it; no further update is needed.
    effects.Update(0.4f);
    EXPECT_FALSE(effects.HasEffect(kBurn));
    EXPECT_EQ(journal, (std::vector<std::string>{"burn.add(hero)", "burn.remove", "burn.destroy"}));
}

TEST_F(EffectContainerTest, TypeIsCountedAndRemovedWhenItsCountReachesZero) {
    auto first = Make<Shield>("first", 5);
    effects.AddEffect(first);
    effects.AddEffect(Make<Shield>("second", 5));
    EXPECT_EQ(effects.GetEffect(kShield), first); // the second object is not used
    EXPECT_EQ(effects.ReferenceCount(kShield), 2);
    // Only lowers the count from 2 to 1. The removal that brings it to 0 takes the effect out, and
    // later calls for a type that is not held do nothing.
    effects.RemoveEffect(kShield);
    EXPECT_TRUE(effects.HasEffect(kShield));
    effects.RemoveEffect(kShield);
    EXPECT_FALSE(effects.HasEffect(kShield));
    EXPECT_EQ(journal, (std::vector<std::string>{"first.add(hero)", "first.destroy"})); // no OnRemove
    effects.RemoveEffect(kShield);
    effects.RemoveEffect(kHaste);
    EXPECT_EQ(effects.GetEffect(kHaste), nullptr);
}

TEST_F(EffectContainerTest, InfiniteEffectNeverExpiresButCanBeRemoved) {
    effects.AddEffect(Make<Haste>("haste", 0.1f, true));
    // A hundred seconds against a lifetime of 0.1: without the Infinite flag the first update
    // would end it.
    for (int i = 0; i < 100; ++i) effects.Update(1);
    EXPECT_TRUE(effects.HasEffect(kHaste));
    effects.RemoveEffect(kHaste);
    EXPECT_FALSE(effects.HasEffect(kHaste));
}

TEST_F(EffectContainerTest, RemovalFromInsideAnUpdateIsSweptWhenTheUpdateReachesTheEntry) {
    auto burn = Make<Burn>("burn", 10);
    auto shield = Make<Shield>("shield", 10);
    effects.AddEffect(burn);
    effects.AddEffect(shield);
    // Burn (ticked first) removes Shield, which the update has not passed yet: gone in this update.
    burn->onUpdate = [&] { effects.RemoveEffect(kShield); };
    effects.Update(0.1f);
    EXPECT_FALSE(effects.HasEffect(kShield));
    EXPECT_TRUE(effects.HasEffect(kBurn));
    EXPECT_EQ(journal.back(), "shield.destroy");

    // Shield (now after Burn) removes Burn, whose entry was passed: marked now, swept next update.
    burn->onUpdate = nullptr;
    auto late = Make<Shield>("late", 10);
    late->onUpdate = [&] { effects.RemoveEffect(kBurn); };
    // Added after Burn, so it is ticked after Burn and its hook runs when Burn's entry has already
    // been passed.
    effects.AddEffect(late);
    effects.Update(0.1f);
    EXPECT_TRUE(effects.HasEffect(kBurn));
    EXPECT_TRUE(burn->WaitRemoved);
    journal.clear();
    late->onUpdate = nullptr;
    effects.Update(0.1f);
    EXPECT_FALSE(effects.HasEffect(kBurn));
    // A marked effect gets OnRemove and then OnDestroy when it is swept, unlike a removal outside
    // an update, which runs OnDestroy alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"burn.remove", "burn.destroy"}));
}

TEST_F(EffectContainerTest, RemovingAllFromInsideAnUpdateDestroysEachEffectOnce) {
    auto burn = Make<Burn>("burn", 0.05f);
    auto shield = Make<Shield>("shield", 10);
    effects.AddEffect(burn);
    effects.AddEffect(shield);
    burn->onUpdate = [&] { effects.OwnerDead(); }; // burn also expires in this update
    journal.clear();
    effects.Update(0.1f);
    EXPECT_EQ(effects.Count(), 0u);
    // OwnerDead runs OnDestroy without OnRemove. Burn was already marked as expired at that point,
    // yet it is not swept a second time when the update goes on.
    EXPECT_EQ(journal, (std::vector<std::string>{"burn.destroy", "shield.destroy"}));
}

TEST_F(EffectContainerTest, EffectAddedDuringAnUpdateIsTickedFromTheNext) {
    auto burn = Make<Burn>("burn", 10);
    auto haste = Make<Haste>("haste", 1);
    effects.AddEffect(burn);
    burn->onUpdate = [&] {
        // The hook runs in both updates; without this check the second run would add the type
        // again and raise its count.
        if (!effects.HasEffect(kHaste)) effects.AddEffect(haste);
    };
    effects.Update(0.5f);
    EXPECT_FLOAT_EQ(haste->LifeTime, 1);
    effects.Update(0.5f);
    EXPECT_FLOAT_EQ(haste->LifeTime, 0.5f);
}

TEST_F(EffectContainerTest, ExtendingBeforeTheSweepKeepsTheEffect) {
    auto burn = Make<Burn>("burn", 0.2f);
    auto shield = Make<Shield>("shield", 10);
    effects.AddEffect(shield);
    effects.AddEffect(burn);
    effects.Update(0.1f);
    effects.RemoveEffect(kBurn); // outside an update: removed at once
    EXPECT_FALSE(effects.HasEffect(kBurn));
    // An effect that expired and was revived before its entry is reached stays.
    auto haste = Make<Haste>("haste", 0.05f);
    effects.AddEffect(haste);
    // Ticks the effect directly, not through the container, so it is marked as expired while its
    // entry stays in place.
    haste->Update(0.1f);
    ASSERT_TRUE(haste->WaitRemoved);
    // Adding time clears the mark and leaves about one second, more than the 0.1 the next update
    // takes.
    haste->AddLifeTime(1);
    effects.Update(0.1f);
    EXPECT_TRUE(effects.HasEffect(kHaste));
}

TEST_F(EffectContainerTest, DestroyEmptiesTheContainerWithoutOnRemove) {
    effects.AddEffect(Make<Burn>("burn", 1));
    effects.AddEffect(Make<Shield>("shield", 1));
    journal.clear();
    effects.Destroy();
    EXPECT_EQ(effects.Count(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"burn.destroy", "shield.destroy"}));
}

TEST(EffectBaseTest, LifetimeCountsDownAndCanBeExtendedOrReset) {
    // Stands alone, with no container, pool or owner: counting down does not touch Owner.
    Burn burn;
    burn.LifeTime = 0.5f;
    // Reaching exactly zero already counts as expired.
    burn.Update(0.5f);
    EXPECT_TRUE(burn.WaitRemoved);
    EXPECT_TRUE(burn.Dead());
    burn.Update(1); // dead: no more counting
    EXPECT_FLOAT_EQ(burn.LifeTime, 0);
    // Zero and negative amounts do not revive a dead effect; only a positive amount does.
    burn.AddLifeTime(0);
    burn.AddLifeTime(-1);
    EXPECT_TRUE(burn.Dead());
    burn.AddLifeTime(2);
    EXPECT_FALSE(burn.WaitRemoved);
    EXPECT_FALSE(burn.Dead());
    burn.Update(1.5f);
    EXPECT_FLOAT_EQ(burn.LifeTime, 0.5f);
    // Replaces the remaining 0.5 where AddLifeTime would have made it 3.5.
    burn.ResetLifeTime(3);
    EXPECT_FLOAT_EQ(burn.LifeTime, 3);
    burn.WaitRemoved = true;
    burn.Update(1); // waiting for removal: not counted
    EXPECT_FLOAT_EQ(burn.LifeTime, 3);
    burn.Recycle();
    EXPECT_FALSE(burn.WaitRemoved);
}

} // namespace
} // namespace zemra
