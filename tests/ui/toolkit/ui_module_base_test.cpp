/*
 * Runs a UI module's Init on a hand-built scene and checks its effect on the camera, the window
 * groups and the adapter rectangle. The camera, the layer child and the design size are all in
 * place before Init, and one engine step follows it so that the stage can report its size.
 */
#include "zemra/ui/toolkit/ui_module_base.h"

#include "ui/toolkit/toolkit_windows.h"
#include "zemra/platform/engine/camera.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/layer_mask.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/window_container_behaviour.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class ShopModule : public UIModuleBase {
public:
    std::shared_ptr<test::MemoryPackageLoader> loader = std::make_shared<test::MemoryPackageLoader>();

protected:
    std::shared_ptr<PackageLoaderBase> GetPackageLoader() override { return loader; }
};

TEST(UIModuleBaseTest, InitTakesTheUILayerOffTheCameraAndStartsTheUIOnItsLayers) {
    Screen::SetSize(1536, 2048);
    auto *cameraObject = SceneObject::Create("Main Camera");
    auto *camera = cameraObject->AddBehaviour<Camera>();
    auto *uiObject = SceneObject::Create("UI");
    SceneObject::Create("Normal", uiObject)->AddBehaviour<WindowContainerBehaviour>();
    auto *module = uiObject->AddBehaviour<ShopModule>();
    module->UICamera = camera;
    module->DesignWidth = 1080;
    module->DesignHeight = 1920;
    module->Init();
    const int ui = LayerMask::NameToLayer("UI");
    // A missing layer would give a negative index, which must not reach the shift below.
    ASSERT_GE(ui, 0);
    EXPECT_FALSE(camera->CullingMask() & (1 << ui));
    // Bit 0 is still set, so Init removed the UI layer's bit and did not clear the whole mask.
    EXPECT_TRUE(camera->CullingMask() & 1);
    ASSERT_NE(module->Initializer(), nullptr);
    ASSERT_NE(WindowManager::GetWindowGroup("Normal"), nullptr);
    // The scale is 2048 / 1920 = 1.0667, which makes the canvas 1536 / 1.0667 = 1440 wide.
    Engine::Step(0.016f);
    // FullIfWideScreen is the module's default: a wide screen's adapter rectangle is the canvas.
    EXPECT_EQ(UIConstants::AdapterRect, (UIRect{0, 0, 1440, 1920}));
}

} // namespace
} // namespace zemra
