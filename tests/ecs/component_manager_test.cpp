/*
 * Checks the order in which components update and what happens when a hook starts, stops or
 * destroys components in the middle of a pass. Recorders write their label and hook name to a
 * shared journal, which the tests compare with the expected calls. Types run one after another in
 * a configured order, and within a type components run in list order. Changes to the list being
 * walked wait for the end of that type's pass, while other lists change at once.
 */
#include "zemra/ecs/component_manager.h"

#include "ecs/ecs_fixtures.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Add;
using test::Journal;
using test::MakeWorld;
using test::Recorder;
using test::RecorderA;
using test::RecorderB;
using test::RecorderC;
using test::ThrownMessage;
using test::TypeA;
using test::TypeB;
using test::TypeC;
using Strings = std::vector<std::string>;

class ComponentManagerTest : public testing::Test {
protected:
    // Gives each component an entity of its own, so destroying one leaves the others alone. The
    // returned pointer also lets a test inspect a component after it has been removed.
    template <typename T = RecorderA> std::shared_ptr<T> Make(int type, const std::string &label, bool wantUpdate = true) {
        auto e = world->CreateEntity(true);
        return Add<T>(*world, *e, type, label, wantUpdate);
    }
    // Clearing first drops the hook calls made during setup, and returning a copy keeps the result
    // apart from later frames.
    Strings Frame() {
        Journal().clear();
        world->Update();
        return Journal();
    }

    std::shared_ptr<EntityManager> world = MakeWorld();
};

TEST_F(ComponentManagerTest, TypesRunInTheConfiguredOrder) {
    // Created as b1, a1, c1, a2 so that the type order has to override the creation order, while
    // a1 still comes before a2.
    Make<RecorderB>(TypeB, "b1");
    Make<RecorderA>(TypeA, "a1");
    Make<RecorderC>(TypeC, "c1");
    Make<RecorderA>(TypeA, "a2");
    EXPECT_EQ(Frame(), (Strings{"a1.OnUpdate", "a2.OnUpdate", "b1.OnUpdate", "c1.OnUpdate"}));
}

TEST_F(ComponentManagerTest, StartsAndStopsDuringAPassWaitForItsEnd) {
    auto a1 = Make<RecorderA>(TypeA, "a1");
    auto a2 = Make<RecorderA>(TypeA, "a2");
    auto lateA = Make<RecorderA>(TypeA, "lateA", false);
    auto lateB = Make<RecorderB>(TypeB, "lateB", false);
    auto again = Make<RecorderA>(TypeA, "again");
    // This runs on the first turn of type A, with a2 and again still to come, so a single frame
    // covers all the cases. It does not run in the second frame, because a1 is off the list by
    // then.
    a1->onUpdate = [&](Recorder &self) {
        self.StopUpdate();
        lateA->StartUpdate(); // its own type runs: next frame
        lateB->StartUpdate(); // a later type: this frame
        again->StopUpdate();  // stopped and started within one pass: stays listed
        again->StartUpdate();
    };
    EXPECT_EQ(Frame(), (Strings{"a1.OnUpdate", "a2.OnUpdate", "again.OnUpdate", "lateB.OnUpdate"}));
    EXPECT_FALSE(a1->Updating());
    EXPECT_TRUE(lateA->Updating());
    EXPECT_TRUE(again->Updating());
    // a1 left its slot to the last one listed, again; lateA joined at the end.
    EXPECT_EQ(Frame(), (Strings{"again.OnUpdate", "a2.OnUpdate", "lateA.OnUpdate", "lateB.OnUpdate"}));
}

TEST_F(ComponentManagerTest, AStopDuringItsOwnPassEndsItsUpdatesAtOnce) {
    auto a1 = Make<RecorderA>(TypeA, "a1");
    auto a2 = Make<RecorderA>(TypeA, "a2");
    // a2 is listed after a1 and would be next, so its missing entry shows that a stopped component
    // is skipped even while its list is still being walked.
    a1->onUpdate = [&](Recorder &) { a2->StopUpdate(); };
    EXPECT_EQ(Frame(), (Strings{"a1.OnUpdate"}));
    EXPECT_FALSE(a2->Updating());
}

TEST_F(ComponentManagerTest, AnEntityDestroyedDuringAPassLosesItsComponents) {
    auto victim = world->CreateEntity(true);
    auto va = Add<RecorderA>(*world, *victim, TypeA, "va");
    Add<RecorderB>(*world, *victim, TypeB, "vb");
    Make<RecorderA>(TypeA, "killer")->onUpdate = [&](Recorder &) { world->DestroyEntity(*victim); };
    // The killer runs first only if it was listed first: move the victim's A behind it.
    va->StopUpdate();
    // No pass is running, so the stop has already left killer alone in slot 0 and this start
    // appends va in slot 1.
    va->StartUpdate();
    // Neither victim updates, though both were due after the killer. The OnRemove calls come at
    // once; va's OnDestroy comes last because the list of type A is still being walked, whereas
    // type B is not running yet.
    EXPECT_EQ(Frame(), (Strings{"killer.OnUpdate", "va.OnRemove", "vb.OnRemove", "vb.OnDestroy", "va.OnDestroy"}));
    EXPECT_EQ(va->Entity(), nullptr); // back in its pool
}

TEST_F(ComponentManagerTest, DisableAndEnableRestoreTheUpdatesItHad) {
    auto a = Make<RecorderA>(TypeA, "a");
    a->StartFixedUpdate();
    auto idle = Make<RecorderA>(TypeA, "idle", false);
    Journal().clear();
    // Disabling takes the component off both lists but remembers which ones it was on, so enabling
    // it restores exactly those. idle was on neither and must not start updating.
    a->SetEnable(false);
    EXPECT_FALSE(a->Updating());
    EXPECT_FALSE(a->FixedUpdating());
    a->StartUpdate(); // disabled: nothing
    EXPECT_FALSE(a->NeedUpdate);
    a->SetEnable(true);
    a->SetEnable(true); // already enabled: nothing
    EXPECT_TRUE(a->Updating());
    EXPECT_TRUE(a->FixedUpdating());
    idle->SetEnable(false);
    idle->SetEnable(true);
    EXPECT_FALSE(idle->Updating());
    // a.OnEnable appears once although SetEnable(true) was called twice.
    EXPECT_EQ(Journal(), (Strings{"a.OnDisable", "a.OnEnable", "idle.OnDisable", "idle.OnEnable"}));
}

TEST_F(ComponentManagerTest, InactiveListsAndPauseCallNothing) {
    Make<RecorderA>(TypeA, "a");
    Make<RecorderB>(TypeB, "b");
    world->ComponentManager().SetComponentUpdateActive(TypeA, false);
    EXPECT_EQ(Frame(), (Strings{"b.OnUpdate"}));
    // Type A is made active again so that the pause alone explains the empty frame below.
    world->ComponentManager().SetComponentUpdateActive(TypeA, true);
    world->ComponentManager().Pause = true;
    auto late = Make<RecorderC>(TypeC, "late");
    EXPECT_TRUE(late->Updating()); // no pass runs: listed at once
    EXPECT_TRUE(Frame().empty());
    Journal().clear();
    world->FixedUpdate();
    EXPECT_TRUE(Journal().empty());
}

TEST_F(ComponentManagerTest, RemovalMovesTheLastComponentIntoTheHole) {
    auto first = Make<RecorderA>(TypeA, "first");
    auto middle = Make<RecorderA>(TypeA, "middle");
    auto third = Make<RecorderA>(TypeA, "third");
    // The list is first, middle, third in slots 0 to 2. Stopping middle moves third from slot 2 to
    // slot 1, and an id of -1 means not listed.
    middle->StopUpdate();
    EXPECT_EQ(first->UpdateId(), 0);
    EXPECT_EQ(third->UpdateId(), 1);
    EXPECT_EQ(middle->UpdateId(), -1);
    auto fourth = Make<RecorderA>(TypeA, "fourth");
    // fourth was appended in slot 2, so it fills slot 0 and now runs before third. Code must not
    // rely on creation order once something has stopped.
    first->StopUpdate();
    EXPECT_EQ(Frame(), (Strings{"fourth.OnUpdate", "third.OnUpdate"}));
}

TEST_F(ComponentManagerTest, PoolsKeepAtMostTheirCapacity) {
    world->ComponentManager().ComponentPool().SetMaxCapacity(1);
    auto a1 = Make<RecorderA>(TypeA, "a1");
    auto a2 = Make<RecorderA>(TypeA, "a2");
    // a1 takes the only place in the pool, so a2 finds it full. The test's own pointers keep both
    // objects alive for the checks that follow.
    a1->Entity()->RemoveComponent(TypeA);
    a2->Entity()->RemoveComponent(TypeA);
    EXPECT_EQ(world->ComponentManager().ComponentPool().IdleCount(TypeA), 1);
    EXPECT_TRUE(a1->Recycled());
    EXPECT_FALSE(a2->Recycled()); // dropped without further calls
    auto reused = world->CreateComponent(TypeA);
    // The pool hands back the same object, enabled again, so a pointer kept from its earlier use
    // now refers to a live component.
    EXPECT_EQ(reused, a1);
    EXPECT_TRUE(reused->Enable());
    world->ComponentManager().Destroy();
    EXPECT_EQ(world->ComponentManager().ComponentPool().IdleCount(TypeA), 0);
}

TEST_F(ComponentManagerTest, FixedUpdatesDeferLikeUpdates) {
    auto a1 = Make<RecorderA>(TypeA, "a1", false);
    auto a2 = Make<RecorderA>(TypeA, "a2", false);
    a1->StartFixedUpdate();
    a2->StartFixedUpdate();
    // The hook stops a1 and destroys its own entity while a1 is still running. OnRemove follows at
    // once, but OnDestroy waits until a2 has had its turn.
    a1->onFixedUpdate = [&](Recorder &self) {
        self.StopFixedUpdate();
        self.Entity()->DestroySelf();
    };
    Journal().clear();
    world->FixedUpdate();
    EXPECT_EQ(Journal(), (Strings{"a1.OnFixedUpdate", "a1.OnRemove", "a2.OnFixedUpdate", "a1.OnDestroy"}));
    Journal().clear();
    world->FixedUpdate();
    EXPECT_EQ(Journal(), (Strings{"a2.OnFixedUpdate"}));
}

TEST_F(ComponentManagerTest, MisusedOrdersAndListsThrow) {
    auto &manager = world->ComponentManager();
    // MakeWorld has already put types A and B in the update order, and A in the fixed-update
    // order, so adding them again is a duplicate.
    EXPECT_EQ(ThrownMessage([&] { manager.AddComponentUpdateOrder(TypeB); }), "组件类型（RecorderB:2）已经添加到更新列表");
    EXPECT_EQ(ThrownMessage([&] { manager.AddComponentFixedUpdateOrder(TypeA); }),
              "组件类型（RecorderA:1）已经添加到更新列表");
    // The first call for 7 succeeds and returns the manager, and the chained one throws. The
    // message has no name before the colon.
    EXPECT_EQ(ThrownMessage([&] { manager.AddComponentUpdateOrder(7).AddComponentUpdateOrder(7); }),
              "组件类型（:7）已经添加到更新列表");
    auto b = Make<RecorderB>(TypeB, "b", false);
    EXPECT_EQ(ThrownMessage([&] { b->StartFixedUpdate(); }),
              "RecorderB(2) cannot fixed-update: component type 2 is not in the fixed-update order");
    std::string during;
    Make<RecorderA>(TypeA, "a")->onUpdate = [&](Recorder &) {
        // The message is caught inside the hook, so the pass goes on normally and the text is
        // compared after Update returns.
        during = ThrownMessage([&] { manager.AddComponentUpdateOrder(9); });
    };
    world->Update();
    EXPECT_EQ(during, "The update order cannot change while Update() runs");
    EXPECT_EQ(ThrownMessage([&] { ComponentManager::GetComponentTypeValue("Nope"); }),
              "Component name 'Nope' is not registered (ComponentManager::AddComponentNameType)");
    ComponentManager::AddComponentNameType("Move", 4);
    // Registering a name again replaces its number and does not throw, so 4 gives way to 5. These
    // calls are static and not tied to one world.
    ComponentManager::AddComponentNameType("Move", 5);
    EXPECT_EQ(ComponentManager::GetComponentTypeValue("Move"), 5);
}

TEST_F(ComponentManagerTest, AThrowingHookSkipsTheRestOfThePass) {
    auto a = Make<RecorderA>(TypeA, "a");
    auto b = Make<RecorderB>(TypeB, "b");
    // The exception leaves Update from the middle of type A's pass. The manager has to drop its
    // running state on this way out, or later stops would still be deferred.
    a->onUpdate = [](Recorder &) { throw ZemraException("boom"); };
    Journal().clear();
    EXPECT_EQ(ThrownMessage([&] { world->Update(); }), "boom");
    EXPECT_EQ(Journal(), (Strings{"a.OnUpdate"}));
    // Outside the failed pass, stops are immediate again.
    a->StopUpdate();
    EXPECT_FALSE(a->Updating());
    // b missed its turn in the failed frame and updates normally in this one.
    EXPECT_EQ(Frame(), (Strings{"b.OnUpdate"}));
}

} // namespace
} // namespace zemra
