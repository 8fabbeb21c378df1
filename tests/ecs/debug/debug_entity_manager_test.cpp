/*
 * Checks how a debug world measures, counts, pauses and steps its updates, and how the views print
 * that state. The fixture puts a fake clock under the world, so durations come out as exact
 * numbers that can be compared with literals. The tests drive the world through Update or
 * StepUpdate, then read the results from its component manager, the shared journal or the view
 * text.
 */
#include "zemra/ecs/debug/debug_entity_manager.h"

#include "ecs/ecs_fixtures.h"
#include "zemra/ecs/debug/debug_view.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Add;
using test::Journal;
using test::RecorderA;
using test::RecorderB;
using test::RecorderC;
using test::TypeA;
using test::TypeB;
using test::TypeC;
using Strings = std::vector<std::string>;

class DebugEntityManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // Each clock read moves 2 ms: a measured type reads it twice, so every pass takes 2 ms.
        clock.Install();
        // The journal is one static list for the whole program, so entries from an earlier test
        // would otherwise show up in this one.
        Journal().clear();
        world->ComponentManager().AddComponentUpdateOrder({TypeA, TypeB, TypeC});
    }

    FakeRealtime clock{0.002};
    std::shared_ptr<DebugEntityManager> world = std::make_shared<DebugEntityManager>("Debug", test::MakePool(), 8, 4);
    // Refers to the manager inside world, so it must stay declared after world: members are
    // initialized in declaration order.
    DebugComponentManager &components = world->DebugComponentManager();
};

TEST_F(DebugEntityManagerTest, OneMeasuredPassGivesEqualMinMaxAndLast) {
    auto e = world->CreateEntity(true);
    Add<RecorderA>(*world, *e, TypeA, "a");
    world->Update();
    const auto *a = components.GetUpdateList(TypeA);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ComponentName(), "RecorderA");
    EXPECT_EQ(a->ToString(), "RecorderA(1)");
    EXPECT_EQ(a->UpdateDurationCount(), 1);
    EXPECT_DOUBLE_EQ(a->UpdateDuration(), 2.0);
    EXPECT_DOUBLE_EQ(a->MinUpdateDuration(), a->MaxUpdateDuration());
    EXPECT_DOUBLE_EQ(a->AverageUpdateDuration(), 2.0);
    // B and C have no components here, yet their lists are measured too: 3 lists at 2 ms each make
    // 6 ms.
    EXPECT_FLOAT_EQ(components.UpdateDuration(), 6.0f); // three types
    components.ResetDurations();
    // A reset leaves no samples: the minimum goes back to its marker value and the average reads 0
    // instead of dividing by a count of 0.
    EXPECT_EQ(a->MinUpdateDuration(), DebugComponentUpdate::NoMinimum);
    EXPECT_EQ(a->AverageUpdateDuration(), 0);
    world->FixedUpdate(); // not measured
    EXPECT_EQ(a->UpdateDurationCount(), 0);
}

TEST_F(DebugEntityManagerTest, CountsLeaveOutInactiveListsOnlyWhereAsked) {
    for (int i = 0; i < 2; ++i) Add<RecorderA>(*world, *world->CreateEntity(true), TypeA, "a");
    Add<RecorderB>(*world, *world->CreateEntity(true), TypeB, "b");
    components.SetComponentUpdateActive(TypeA, false);
    // The count for one type ignores the active flag, and an unknown type counts as 0. Of the two
    // totals, the first takes 2 A and 1 B for 3, while the second leaves out the inactive A list
    // and gets 1.
    EXPECT_EQ(components.GetUpdatingComponentCount(TypeA), 2);
    EXPECT_EQ(components.GetUpdatingComponentCount(500), 0);
    EXPECT_EQ(components.GetAllCanUpdateComponentCount(), 3);
    EXPECT_EQ(components.GetAllUpdatingComponentCount(), 1);
}

TEST_F(DebugEntityManagerTest, AlwaysResetsTheStatisticsAtEveryStep) {
    Add<RecorderA>(*world, *world->CreateEntity(true), TypeA, "a");
    components.Pause = true;
    world->StepUpdate();
    world->StepUpdate();
    EXPECT_EQ(components.GetUpdateList(TypeA)->UpdateDurationCount(), 2);
    // This setting is static, so it applies to the class and not just to this world. Two steps had
    // collected 2 samples; the third clears them first and ends with 1, while the frame count
    // still runs on to 3.
    DebugComponentManager::AvgResetInterval = AvgResetInterval::Always;
    world->StepUpdate();
    EXPECT_EQ(components.GetUpdateList(TypeA)->UpdateDurationCount(), 1);
    EXPECT_EQ(components.FrameCount(), 3);
}

TEST_F(DebugEntityManagerTest, AStepRunsOneFrameOfAPausedWorldAndTheViewsShowIt) {
    auto hero = world->CreateEntity(true);
    hero->AddTag(7);
    Add<RecorderA>(*world, *hero, TypeA, "hero.move");
    Add<RecorderB>(*world, *hero, TypeB, "hero.draw");
    world->AddGlobalEvent(5, *hero);
    auto bullet = world->CreateEntity(true);
    bullet->SetTemplateName("Bullet");
    Add<RecorderA>(*world, *bullet, TypeA, "bullet.move");
    // The bullet has a template name, so passing true parks it whole instead of tearing it down.
    // Its slot becomes free and its component leaves the update list, which is why the views show
    // one entity, one free slot and RecorderA(1).
    world->DestroyEntity(*bullet, true);
    components.SetComponentUpdateActive(TypeC, false);

    components.Pause = true;
    Journal().clear();
    world->Update();
    EXPECT_TRUE(Journal().empty());
    // A step runs one frame although the world is paused and leaves the pause set, so the plain
    // Update after it again does nothing.
    world->StepUpdate();
    EXPECT_EQ(Journal(), (Strings{"hero.move.OnUpdate", "hero.draw.OnUpdate"}));
    EXPECT_TRUE(components.Pause);
    Journal().clear();
    world->Update();
    EXPECT_TRUE(Journal().empty());

    EXPECT_EQ(world->TagToEntitiesInt(), (std::vector<int>{7}));
    // The inactive C list is still timed and listed, so the pass takes 3 times 2 ms.
    EXPECT_EQ(DebugView::Text(*world),
              "EntityManager Debug: paused, frame 1, last pass 6.000 ms\n"
              "  entities 1 (slots 4, free 1), pool 4, template Bullet: 1\n"
              "  tag 7: [EntityId(2:1)]\n"
              "  global event 5: [EntityId(2:1)]\n"
              "  update order: 2 components can update, 2 updating\n"
              "    RecorderA(1) type 1: last 2.000 ms, min 2.000, max 2.000, avg 2.000 over 1 frames\n"
              "    RecorderB(1) type 2: last 2.000 ms, min 2.000, max 2.000, avg 2.000 over 1 frames\n"
              "    RecorderC(0) type 3 (inactive): last 2.000 ms, min 2.000, max 2.000, avg 2.000 over 1 frames\n");
    // One JSON object per line: the manager first, then one for each list in update order. The
    // line breaks are ordinary literals because a raw string would keep the backslash and the n as
    // two characters.
    EXPECT_EQ(DebugView::JsonLines(*world),
              R"J({"manager":"Debug","paused":true,"frame":1,"updateMs":6.0,"entities":1,"slots":4,"freeSlots":1,)J"
              R"J("pool":4,"templates":{"Bullet":1},"tags":{"7":["EntityId(2:1)"]},)J"
              R"J("globalEvents":{"5":["EntityId(2:1)"]},"canUpdate":2,"updating":2})J"
              "\n"
              R"J({"type":1,"name":"RecorderA","count":1,"active":true,"frames":1,"lastMs":2.0,"minMs":2.0,"maxMs":2.0,"avgMs":2.0})J"
              "\n"
              R"J({"type":2,"name":"RecorderB","count":1,"active":true,"frames":1,"lastMs":2.0,"minMs":2.0,"maxMs":2.0,"avgMs":2.0})J"
              "\n"
              R"J({"type":3,"name":"RecorderC","count":0,"active":false,"frames":1,"lastMs":2.0,"minMs":2.0,"maxMs":2.0,"avgMs":2.0})J"
              "\n");
}

} // namespace
} // namespace zemra
