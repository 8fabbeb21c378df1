/*
 * Checks three ways of keeping idle objects for later use, where Allocate prefers an idle object
 * and calls the factory when there is none. The default and simple pools report a refused Recycle
 * by returning false, while the base for IPoolable objects tracks a recycled flag, calls the
 * objects' hooks and throws on a second Recycle. Counters in the test types show which hooks or
 * resets ran.
 */
#include "zemra/runtime/pool.h"
#include "zemra/runtime/pool_base.h"

#include "support/thrown.h"

#include <gtest/gtest.h>

#include <string>

namespace zemra {
namespace {

struct Item {
    int id = 0;
    int resets = 0;
};

struct Poolable : IPoolable {
    bool Recycled() const override { return recycled; }
    void SetRecycled(bool value) override { recycled = value; }
    void Recycle() override { ++recycles; }
    void Reuse() override { ++reuses; }
    bool recycled = false;
    int recycles = 0;
    int reuses = 0;
};

template <typename T> class TestPoolBase : public PoolBase<T> {
public:
    TestPoolBase() {
        // The factory makes a Poolable even when T is IPoolable, which lets a test run the pool
        // over the interface while the real class stays known.
        this->Factory = std::make_unique<CustomObjectFactory<T>>([] { return std::make_shared<Poolable>(); });
    }
};

TEST(DefaultPoolTest, HandsBackIdleObjectsLastInFirstOut) {
    DefaultPool<Item> pool;
    auto a = pool.Allocate();
    auto b = pool.Allocate();
    EXPECT_NE(a, b);
    EXPECT_TRUE(pool.Recycle(a));
    EXPECT_TRUE(pool.Recycle(b));
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_FALSE(pool.Recycle(nullptr));
    pool.Recycle(a);
    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
    // The test still holds a, so a new object cannot share its address.
    EXPECT_NE(pool.Allocate(), a);
}

TEST(SimplePoolTest, PrefillsResetsAndRefusesAnObjectItHolds) {
    int created = 0;
    SimplePool<Item> pool(
        [&] {
            auto item = std::make_shared<Item>();
            item->id = ++created;
            return item;
        },
        [](Item &item) { ++item.resets; }, 3);
    EXPECT_EQ(pool.Count(), 3);
    EXPECT_EQ(created, 3);
    auto item = pool.Allocate();
    // Prefilling numbered the items 1, 2, 3, and the last one stored comes out first. Creating it
    // does not count as a reset.
    EXPECT_EQ(item->id, 3);
    EXPECT_EQ(item->resets, 0);
    EXPECT_TRUE(pool.Recycle(item));
    EXPECT_EQ(item->resets, 1);
    EXPECT_FALSE(pool.Recycle(item));
    // The refusal comes before the resetor, so an object already idle is not reset again.
    EXPECT_EQ(item->resets, 1);
    EXPECT_EQ(pool.Count(), 3);
}

TEST(SimplePoolTest, WithoutResetor) {
    SimplePool<Item> pool([] { return std::make_shared<Item>(); }, nullptr);
    EXPECT_EQ(pool.Count(), 0);
    auto item = pool.Allocate();
    EXPECT_TRUE(pool.Recycle(item));
    EXPECT_EQ(item->resets, 0);
}

TEST(SimplePoolTest, ParameterReachesTheFactoryOnlyWhenEmpty) {
    SimplePool<Item, int> pool(
        [](int id) {
            auto item = std::make_shared<Item>();
            item->id = id;
            return item;
        },
        [](Item &item) { ++item.resets; });
    auto item = pool.Allocate(7);
    EXPECT_EQ(item->id, 7);
    EXPECT_TRUE(pool.Recycle(item));
    EXPECT_EQ(item->resets, 1);
    auto again = pool.Allocate(9);
    EXPECT_EQ(again, item);
    // The idle item satisfies the request, so 9 is dropped and the id from the first creation
    // remains; callers cannot rely on the parameter reaching a reused object.
    EXPECT_EQ(again->id, 7);
}

TEST(PoolBaseTest, NewObjectIsNotReusedAndIdleOneComesBackReused) {
    TestPoolBase<Poolable> pool;
    auto obj = pool.Allocate();
    EXPECT_EQ(obj->reuses, 0);
    EXPECT_FALSE(obj->Recycled());
    EXPECT_TRUE(pool.Recycle(obj));
    EXPECT_EQ(obj->recycles, 1);
    EXPECT_TRUE(obj->Recycled());
    auto again = pool.Allocate();
    EXPECT_EQ(again, obj);
    EXPECT_FALSE(again->Recycled());
    EXPECT_EQ(again->reuses, 1);
}

TEST(PoolBaseTest, SecondRecycleThrowsAndIsHeldOnce) {
    for (bool overInterface : {false, true}) {
        std::shared_ptr<Poolable> obj;
        int count = 0;
        std::string message;
        // Each pool lives only inside its branch, so the results are copied out to be compared
        // after it is gone. The cast back to Poolable holds because the factory makes nothing
        // else.
        auto recycleTwice = [&](auto &pool) {
            obj = std::static_pointer_cast<Poolable>(pool.Allocate());
            pool.Recycle(obj);
            message = test::ThrownMessage([&] { pool.Recycle(obj); });
            count = pool.Count();
        };
        if (overInterface) {
            TestPoolBase<IPoolable> pool;
            recycleTwice(pool);
        } else {
            TestPoolBase<Poolable> pool;
            recycleTwice(pool);
        }
        EXPECT_EQ(message, "对象（Poolable）已经被回收了") << overInterface;
        EXPECT_EQ(count, 1) << overInterface;
        EXPECT_EQ(obj->recycles, 1) << overInterface;
    }
}

TEST(PoolBaseTest, MissingFactoryIsAClearError) {
    struct NoFactory : PoolBase<Poolable> {};
    NoFactory pool;
    EXPECT_THROW(pool.Allocate(), ZemraException);
}

} // namespace
} // namespace zemra
