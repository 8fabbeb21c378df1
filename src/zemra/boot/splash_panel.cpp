/*
 * Lays out the splash on its first frame and then removes it after a fixed delay. Registration
 * under the name "SplashPanel" happens during static initialization.
 */
#include "zemra/boot/splash_panel.h"

#include "zemra/boot/detail/boot_layout.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/tasks/frame_waits.h"
#include "zemra/platform/toolkit/ui_panel.h"

namespace zemra {
namespace {
const bool registered = [] {
    BehaviourTypes::Register<SplashPanel>("SplashPanel");
    return true;
}();
} // namespace

void SplashPanel::OnFirstFrame() {
    if (auto *panel = Object()->GetBehaviour<UIPanel>()) {
        if (UIComponent *ui = panel->UI()) {
            ui->MakeFullScreen();
            Rect safe = detail::SafeAreaInRoot();
            detail::AnchorAcross(ui->GetChild("logo"), safe, 0.5f, -40);
            detail::AnchorAcross(ui->GetChild("maker"), safe, 0.5f, 70);
        }
    }
    // Started outside the checks above, so the object is removed after LifetimeMs even when it has
    // no panel or the panel has no component.
    StartRoutine(RemoveLater(Object()));
}

Task<> SplashPanel::RemoveLater(SceneObject *object) {
    co_await Delay(LifetimeMs);
    Engine::Destroy(object);
}

} // namespace zemra
