#include "zemra/notify/notify_module.h"

#include "notify_test_conditions.h"
#include "zemra/core/game_entry.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/runtime/timer.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::FlagCondition;
using test::Register;

// A host with the notify module on a child, started by one frame; then `leaf` is marked before
// every frame so each manager update evaluates it once.
class NotifyModuleTest : public testing::Test {
protected:
    void SetUp() override {
        host = SceneObject::Create("Game");
        module = SceneObject::Create("Notify", host)->AddBehaviour<NotifyModule>();
        host->AddBehaviour<GameEntry>();
        leaf = Register<FlagCondition>(1);
        Engine::Step(0);
    }
    // Steps `frames` frames of `dt` seconds, marking the leaf before each; returns the updates seen.
    int Run(int frames, float dt) {
        int before = leaf->evaluations;
        for (int i = 0; i < frames; ++i) {
            NotifyManager::AddUpdateCondition(1);
            Engine::Step(dt);
        }
        return leaf->evaluations - before;
    }

    SceneObject *host = nullptr;
    NotifyModule *module = nullptr;
    std::shared_ptr<FlagCondition> leaf;
};

TEST_F(NotifyModuleTest, UpdatesTwicePerSecondOfTimerTimeWhileEnabled) {
    EXPECT_EQ(NotifyModule::Instance(), module);
    EXPECT_EQ(Run(8, 0.125f), 2);
    module->SetEnable(false);
    module->SetEnable(false);
    EXPECT_EQ(Run(24, 0.125f), 0);
    module->SetEnable(true);
    module->SetEnable(true);
    EXPECT_EQ(Run(8, 0.125f), 2);
}

TEST_F(NotifyModuleTest, TimerEndsWithTheModule) {
    int timers = Timer::Global().TimerCount();
    Engine::DestroyImmediate(module->Object());
    EXPECT_EQ(Timer::Global().TimerCount(), timers - 1);
    EXPECT_EQ(NotifyModule::Instance(), nullptr);
}

} // namespace
} // namespace zemra
