/*
 * Exercises a pool keyed both by an int type and by a C++ class. Registration ties the two
 * together, Get hands out an object stamped with its int, and Recycle returns it to the pool of
 * that type, provided the class matches too. Bullet counts its hooks, so the tests can tell a
 * fresh object from a reused one and a dropped object from an ignored one.
 */
#include "zemra/runtime/object_pool.h"

#include "support/thrown.h"

#include <gtest/gtest.h>

#include <string>

namespace zemra {
namespace {

struct Bullet : ObjectBase {
    void Recycle() override { ++recycles; }
    void Reuse() override { ++reuses; }
    int recycles = 0;
    int reuses = 0;
};

struct Enemy : ObjectBase {};

TEST(ObjectPoolTest, ObjectsCarryTheirRegisteredType) {
    ObjectPool pool;
    pool.Register<Bullet>(5);
    pool.Register<Enemy>(6);
    auto bullet = pool.Get<Bullet>();
    EXPECT_EQ(bullet->ObjectType(), 5);
    auto enemy = pool.Get(6);
    EXPECT_EQ(enemy->ObjectType(), 6);
    EXPECT_NE(dynamic_cast<Enemy *>(enemy.get()), nullptr);
    EXPECT_EQ(pool.GetSinglePoolType(5), &typeid(Bullet));
    EXPECT_EQ(pool.GetSinglePoolType(7), nullptr);
    EXPECT_EQ(&pool.GetSingleObjectPool(6)->Type(), &typeid(Enemy));
    EXPECT_EQ(pool.GetSingleObjectPool(7), nullptr);
    EXPECT_EQ(pool.ObjectPools().size(), 2u);
    EXPECT_EQ(pool.TypeToObjectPools().size(), 2u);
}

TEST(ObjectPoolTest, AnyIntIsAnObjectType) {
    struct Far : ObjectBase {};
    struct Negative : ObjectBase {};
    ObjectPool pool;
    pool.Register<Far>(1 << 20);
    // Keys may be sparse or negative: 1048576 and -3 sit side by side here, so a type cannot serve
    // as a plain array index.
    pool.Register<Negative>(-3);
    auto far = pool.Get(1 << 20);
    auto negative = pool.Get<Negative>();
    EXPECT_EQ(far->ObjectType(), 1 << 20);
    EXPECT_EQ(negative->ObjectType(), -3);
    pool.Recycle(far);
    pool.Recycle(negative);
    EXPECT_EQ(pool.GetSingleObjectPool(1 << 20)->Count(), 1);
    EXPECT_EQ(pool.GetNoCheck(-3), negative);
    EXPECT_EQ(pool.GetSinglePoolType(-4), nullptr);
}

TEST(ObjectPoolTest, RecycledObjectComesBackFromItsPool) {
    ObjectPool pool;
    pool.Register<Bullet>(5);
    auto bullet = pool.Get<Bullet>();
    pool.Recycle(bullet);
    EXPECT_TRUE(bullet->Recycled());
    EXPECT_EQ(bullet->recycles, 1);
    EXPECT_EQ(pool.GetSingleObjectPool(5)->Count(), 1);
    EXPECT_EQ(pool.Get(5), bullet);
    EXPECT_FALSE(bullet->Recycled());
    // One, not two: the first Get created the object without calling Reuse, and the second took
    // the idle one.
    EXPECT_EQ(bullet->reuses, 1);
    pool.Recycle(bullet);
    pool.Clear();
    EXPECT_EQ(pool.GetSingleObjectPool(5)->Count(), 0);
    // The test still holds bullet, so its address cannot be given to a new object, and inequality
    // proves that Clear let go of the idle one.
    EXPECT_NE(pool.Get<Bullet>(), bullet);
}

TEST(ObjectPoolTest, MisuseMessages) {
    ObjectPool pool;
    pool.Register<Bullet>(5);
    // Same number, other class; the next line repeats both. The message names the class being
    // registered, not the one already there.
    EXPECT_EQ(test::ThrownMessage([&] { pool.Register<Enemy>(5); }), "对象(Enemy)[5]已经存在");
    EXPECT_EQ(test::ThrownMessage([&] { pool.Register<Bullet>(5); }), "对象(Bullet)[5]已经存在");
    EXPECT_EQ(test::ThrownMessage([&] { pool.Get(6); }), "对象类型(6)未注册");
    EXPECT_EQ(test::ThrownMessage([&] { pool.Get<Enemy>(); }), "对象(Enemy)未被注册");
    EXPECT_EQ(pool.GetNoCheck(6), nullptr);
    // A class goes under one type only; the refused registration changes nothing.
    EXPECT_THROW(pool.Register<Bullet>(8), ZemraException);
    EXPECT_EQ(pool.GetSinglePoolType(8), nullptr);
    EXPECT_EQ(pool.TypeToObjectPools().size(), 1u);
    auto bullet = pool.Get<Bullet>();
    pool.Recycle(bullet);
    EXPECT_EQ(test::ThrownMessage([&] { pool.Recycle(bullet); }), "对象（Bullet）已经被回收了");
    EXPECT_EQ(pool.GetSingleObjectPool(5)->Count(), 1);
}

TEST(ObjectPoolTest, MaxCapacityDropsTheSurplus) {
    ObjectPool pool;
    pool.Register<Bullet>(5);
    pool.SetMaxCapacity(2);
    auto a = pool.Get<Bullet>(), b = pool.Get<Bullet>(), c = pool.Get<Bullet>();
    pool.Recycle(a);
    pool.Recycle(b);
    pool.Recycle(c);
    EXPECT_EQ(pool.GetSingleObjectPool(5)->Count(), 2);
    // With a and b idle the limit of 2 is reached, so c is not kept. Its hook has run and its flag
    // is set all the same, and another Recycle of it throws below.
    EXPECT_EQ(c->recycles, 1);
    EXPECT_TRUE(c->Recycled());
    EXPECT_EQ(test::ThrownMessage([&] { pool.Recycle(c); }), "对象（Bullet）已经被回收了");
}

TEST(ObjectPoolTest, ForeignObjectsAreDropped) {
    ObjectPool pool;
    pool.Register<Bullet>(0);
    // Made outside the registry: type 0 is Bullet's, but the class is not.
    pool.Recycle(std::make_shared<Enemy>());
    pool.Recycle(nullptr);
    EXPECT_EQ(pool.GetSingleObjectPool(0)->Count(), 0);
    // An unregistered type is dropped without a call.
    ObjectPool other;
    auto bullet = pool.Get<Bullet>();
    other.Recycle(bullet);
    EXPECT_FALSE(bullet->Recycled());
    EXPECT_EQ(bullet->recycles, 0);
}

} // namespace
} // namespace zemra
