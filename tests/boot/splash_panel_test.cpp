/*
 * Drives a splash panel built from a boot scene object through hand-stepped frames and checks when
 * it goes away. The panel is watched through a weak handle and its UI through a life token, since
 * both outlive what they watch.
 */
#include "boot_screens.h"

#include "zemra/boot/splash_panel.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/toolkit/ui_panel.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class SplashPanelTest : public test::BootScreensTest {};

TEST_F(SplashPanelTest, TheSplashCoversTheScreenForTwoSecondsOfGameTime) {
    SceneObject *object = test::BuildBootSceneObject("SplashPanel");
    WeakHandle<UIPanel> panel(object->GetBehaviour<UIPanel>());
    ASSERT_TRUE(panel.Get() && panel.Get()->UI());
    UIComponent *splash = panel.Get()->UI();
    auto life = splash->LifeToken();
    Engine::Step(0.5f); // first frame: the two seconds start
    EXPECT_EQ(splash->Width(), UIRoot::Inst()->Width());
    // The 0.5 s of the first step does not count: 1.9 s leaves the panel up, 0.1 s more ends it.
    Engine::Step(1.9f);
    EXPECT_TRUE(panel.Get());
    Engine::Step(0.1f);
    EXPECT_FALSE(panel.Get());
    EXPECT_FALSE(*life);
}

TEST_F(SplashPanelTest, ScaledTimeFrozenKeepsTheSplash) {
    SceneObject *object = test::BuildBootSceneObject("SplashPanel");
    WeakHandle<UIPanel> panel(object->GetBehaviour<UIPanel>());
    Time::SetTimeScale(0);
    // Ten seconds at scale 0 add no game time.
    for (int i = 0; i < 10; ++i) Engine::Step(1);
    EXPECT_TRUE(panel.Get());
    Time::SetTimeScale(1);
    for (int i = 0; i < 4; ++i) Engine::Step(1);
    EXPECT_FALSE(panel.Get());
}

} // namespace
} // namespace zemra
