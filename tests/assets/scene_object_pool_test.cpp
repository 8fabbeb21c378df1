/*
 * Checks the life of pooled scene objects: created from a template, recycled through the small
 * descriptor that each wrapper carries, and handed out again. Pools are kept per template id or
 * per address, and both can use the number 0 without being mixed up. Instances get their ResId in
 * creation order. Each one holds its template, so the last tests follow how templates stay loaded
 * and are given back.
 */
#include "zemra/assets/scene_object_pool.h"

#include "scene_content.h"
#include "support/thrown.h"
#include "zemra/ecs/entity_link.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::SceneContent;
using test::ThrownMessage;

// A wrapper that counts its resets.
struct CountingRes : ObjectRes {
    int resets = 0;
    void Reset() override { ++resets; }
    // The object is not needed here; the signature is the one the pool expects of a creator.
    static std::shared_ptr<ObjectRes> Create(SceneObject *) { return std::make_shared<CountingRes>(); }
};

class GamePool : public SceneObjectPool {
public:
    // Without a creator the pool makes plain ObjectRes wrappers. Pool type 3 is copied into the
    // Recycle descriptor of each wrapper.
    explicit GamePool(SingleObjectPool::ObjectResCreator creator = nullptr)
        : SceneObjectPool("Pool/", std::move(creator)) {
        SetPoolType(3);
    }
};

class SceneObjectPoolTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_content.Initialize());
        ASSERT_TRUE(SceneContent::Load<ObjectTemplate>("Pool/7.prefab"));
        ASSERT_TRUE(SceneContent::Load<ObjectTemplate>("Pool/Enemy.prefab"));
    }

    SceneContent _content;
};

// Reset runs on every Create, the first one included, so resets is 1 after the first and 2 after
// the second. Recycling deactivates the object and takes it out of its parent.
TEST_F(SceneObjectPoolTest, ARecycledInstanceIsTakenAgainAndResetEachTime) {
    GamePool pool(CountingRes::Create);
    auto first = pool.Create<CountingRes>(7);
    ASSERT_TRUE(first->Instance);
    EXPECT_EQ(first->Instance->Name(), "Bullet");
    EXPECT_EQ(first->Transform.Get(), first->Instance.Get());
    EXPECT_EQ(first->resets, 1);
    EXPECT_EQ(pool.GetTemplateAddress(7), "Pool/7.prefab");
    const auto recycle = first->Recycle;
    EXPECT_EQ(recycle.PoolType, 3);
    EXPECT_EQ(recycle.TemplateId, 7);
    EXPECT_EQ(recycle.ResId, 0);
    EXPECT_FALSE(recycle.UseAddressId);

    SceneObject *parent = SceneObject::Create("Level");
    first->Instance->SetParent(parent);
    pool.Recycle(recycle);
    EXPECT_FALSE(first->Instance->ActiveSelf());
    EXPECT_EQ(first->Instance->Parent(), nullptr);
    auto second = pool.Create<CountingRes>(7);
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->Instance->ActiveSelf());
    EXPECT_EQ(second->resets, 2);
    // Taken ones are new instances, numbered in creation order.
    EXPECT_EQ(pool.Create(7)->Recycle.ResId, 1);
    EXPECT_EQ(pool.Create(7)->Recycle.ResId, 2);
}

// The count is a target for idle instances, not a number to add. Two are idle already, so
// Preload(7, 5) makes three, which is six scene objects, and Preload(7, 1) makes none. Five
// Creates then use up the idle ones, and the sixth makes a new instance with ResId 5.
TEST_F(SceneObjectPoolTest, PreloadFillsUpToTheCount) {
    GamePool pool;
    auto a = pool.Create(7), b = pool.Create(7);
    pool.Recycle(a->Recycle);
    pool.Recycle(b->Recycle);
    size_t objects = Engine::Objects().size();
    pool.Preload(7, 5);
    EXPECT_EQ(Engine::Objects().size(), objects + 3 * 2); // three more Bullets, each with its Trail
    pool.Preload(7, 1);
    EXPECT_EQ(Engine::Objects().size(), objects + 3 * 2);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(pool.Create(7)->Instance->ActiveSelf());
    EXPECT_EQ(pool.Create(7)->Recycle.ResId, 5);
}

TEST_F(SceneObjectPoolTest, AddressesGetIdsInOrderAndRecycleToTheirPool) {
    GamePool pool;
    pool.Preload("Enemy", 1);
    EXPECT_EQ(pool.GetAddressId("Enemy"), 0);
    // Asking for an id assigns the next one, even for an address that has no template.
    EXPECT_EQ(pool.GetAddressId("Boss"), 1);
    auto enemy = pool.Create("Enemy");
    EXPECT_EQ(enemy->Instance->Name(), "Enemy");
    EXPECT_TRUE(enemy->Recycle.UseAddressId);
    EXPECT_EQ(enemy->Recycle.TemplateId, 0);
    pool.Recycle(enemy->Recycle);
    EXPECT_EQ(pool.Create("Enemy"), enemy);
    // A template id 0 is another pool than address id 0.
    EXPECT_EQ(ThrownMessage([&] { pool.Recycle(0, 0, false); }),
              "SceneObjectPool: no pool for template id 0; the object was not created by this pool");
    EXPECT_EQ(ThrownMessage([&] { pool.Recycle(5, 0, true); }),
              "SceneObjectPool: no pool for address id 5; the object was not created by this pool");
}

// A second recycle, an unknown instance and a wrong wrapper type all throw and name the template.
// None of them may lose the instance: after the failed typed Create the bullet is idle again.
TEST_F(SceneObjectPoolTest, MisusedRecyclesAndWrappersAreRefused) {
    GamePool pool;
    auto bullet = pool.Create(7);
    pool.Recycle(bullet->Recycle);
    EXPECT_EQ(ThrownMessage([&] { pool.Recycle(bullet->Recycle); }),
              "Pool/7.prefab: instance 0 is already back in its pool");
    EXPECT_EQ(ThrownMessage([&] { pool.Recycle(7, 9, false); }), "Pool/7.prefab: no instance 9 was created by this pool");
    EXPECT_EQ(ThrownMessage([&] { pool.Create<CountingRes>(7); }),
              "Pool/7.prefab: the wrapper is a ObjectRes, not a CountingRes");
    EXPECT_EQ(pool.Create(7), bullet); // the instance went back and is still handed out
}

TEST_F(SceneObjectPoolTest, EntityLinksAreFoundOnTheInstance) {
    GamePool pool(ObjectResWithEntityLink::Create);
    auto bullet = pool.Create<ObjectResWithEntityLink>(7);
    ASSERT_TRUE(bullet->EntityLink);
    EXPECT_EQ(bullet->EntityLink.Get(), bullet->Instance->GetBehaviour<EntityLink>());
    // The Enemy template has no EntityLink behaviour, so the wrapper is created with an empty
    // link.
    EXPECT_FALSE(pool.Create<ObjectResWithEntityLink>("Enemy")->EntityLink);
}

TEST_F(SceneObjectPoolTest, ATemplateReleasedWhileInstancesArePooled) {
    GamePool pool;
    auto a = pool.Create(7);
    pool.Recycle(a->Recycle);
    // The game gives its own load back: each instance still holds the template, so it stays.
    AssetManager::Release<ObjectTemplate>("Pool/7.prefab");
    // Runs past the time after which released assets are unloaded, so a template that nobody held
    // would be gone by now.
    SceneContent::Tick(601);
    EXPECT_TRUE(AssetManager::TryGetAssets("Pool/7.prefab", typeid(ObjectTemplate)));
    EXPECT_EQ(pool.Create(7), a);
    auto b = pool.Create(7);
    pool.Recycle(a->Recycle);

    // Forced out from under the pool: what is pooled still works, and a new instance looks the
    // template up again (the package's content loads at once).
    AssetManager::Release<ObjectTemplate>("Pool/7.prefab", true);
    EXPECT_EQ(pool.Create(7), a);
    // Instances 0 and 1 are both taken at this point, so the pool has to make number 2 from the
    // template it looked up again.
    EXPECT_EQ(pool.Create(7)->Recycle.ResId, 2);
    EXPECT_TRUE(b->Instance->ActiveSelf());
    // A template the catalog does not have fails with the manager's error and makes nothing.
    size_t objects = Engine::Objects().size();
    EXPECT_EQ(ThrownMessage([&] { pool.Create(99); }), "未找到资源（Pool/99.prefab：zemra.ObjectTemplate）");
    EXPECT_EQ(Engine::Objects().size(), objects);
    pool.Clear();
}

// The pool skips the wrapper whose object is gone and makes a new one. Its number is not reused,
// so the new instance has ResId 1.
TEST_F(SceneObjectPoolTest, AnInstanceTheGameDestroyedIsNotHandedOutAgain) {
    GamePool pool;
    auto a = pool.Create(7);
    pool.Recycle(a->Recycle);
    Engine::DestroyImmediate(a->Instance.Get());
    auto b = pool.Create(7);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b->Instance);
    EXPECT_EQ(b->Recycle.ResId, 1);
}

TEST_F(SceneObjectPoolTest, ClearDestroysEveryInstanceAndGivesTheTemplatesBack) {
    {
        GamePool pool;
        auto taken = pool.Create(7);
        pool.Preload(7, 2);
        pool.Preload("Enemy", 2);
        pool.Clear();
        // Clear also destroys the instance that was still taken; the step lets the destruction
        // take effect before the check.
        Engine::Step(1.0f / 60);
        EXPECT_FALSE(taken->Instance);
        // Pools and ids are rebuilt on demand.
        EXPECT_EQ(pool.GetAddressId("Boss"), 0);
        EXPECT_EQ(pool.Create(7)->Recycle.ResId, 0);
        pool.Clear();
    }
    // These releases give back the loads made in SetUp. With the pool cleared no other reference
    // remains, so after the wait no bundle may still be loaded.
    AssetManager::Release<ObjectTemplate>("Pool/7.prefab");
    AssetManager::Release<ObjectTemplate>("Pool/Enemy.prefab");
    SceneContent::Tick(601);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u); // no template reference was left behind
}

} // namespace
} // namespace zemra
