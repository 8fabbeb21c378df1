/*
 * Exercises how a component pool maps object type numbers to component types and takes instances
 * back. One test registers three classes and reads every lookup back; the other misuses the pool
 * and compares the text that ThrownMessage returns for each failing call.
 */
#include "zemra/ecs/component_pool.h"

#include "ecs/ecs_fixtures.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::RecorderA;
using test::RecorderB;
using test::ThrownMessage;

struct Sprite2 : test::Recorder {};

TEST(ComponentPoolTest, ObjectTypesMapToComponentTypes) {
    ComponentPool pool;
    // The second argument of Register sets the component type. Left out, it equals the object
    // type, so 10 gives 10, 11 gives 10 and 3 gives 3.
    pool.Register<RecorderA>(10).Register<RecorderB>(11, 10).Register<Sprite2>(3);
    EXPECT_EQ(pool.Get(10)->Type(), 10);
    EXPECT_EQ(pool.Get(11)->Type(), 10); // two classes share one component type
    EXPECT_EQ(pool.Get(3)->Type(), 3);
    EXPECT_EQ(pool.GetComponentType(5), 5); // numbers between keep their own index
    EXPECT_EQ(pool.GetComponentClassName(11), "RecorderB");
    EXPECT_EQ(pool.GetComponentClassName(12), "");
    EXPECT_EQ(pool.GetRegisterComponents().size(), 3u);
    EXPECT_TRUE(pool.Get<RecorderB>(11));
    EXPECT_EQ(ThrownMessage([&] { pool.Get<RecorderA>(11); }), "Component object type 11 is a RecorderB, not a RecorderA");
}

TEST(ComponentPoolTest, MisuseThrows) {
    ComponentPool pool;
    pool.Register<RecorderA>(1);
    EXPECT_EQ(ThrownMessage([&] { pool.Register<RecorderB>(1); }), "对象(RecorderB)[1]已经存在");
    // RecorderA already holds number 1, and a class cannot take a second one.
    EXPECT_NE(ThrownMessage([&] { pool.Register<RecorderA>(2); }), "(nothing thrown)");
    EXPECT_EQ(ThrownMessage([&] { pool.Register<RecorderB>(-1); }),
              "Component object type -1 of RecorderB must not be negative");
    EXPECT_EQ(ThrownMessage([&] { pool.Get(9); }), "对象类型(9)未注册");
    auto a = pool.Get(1);
    pool.Recycle(*a);
    EXPECT_EQ(ThrownMessage([&] { pool.Recycle(*a); }), "对象（RecorderA）已经被回收了");
}

} // namespace
} // namespace zemra
