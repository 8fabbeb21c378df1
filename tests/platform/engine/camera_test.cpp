/*
 * Checks a camera's culling mask, which holds one bit per layer, both when code changes it and
 * when a scene's JSON sets it.
 */
#include "zemra/platform/engine/camera.h"

#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/layer_mask.h"
#include "zemra/platform/engine/scene_manager.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(CameraTest, RemovingTheUiLayerFromTheCullingMask) {
    Camera *camera = SceneObject::Create("Main Camera")->AddBehaviour<Camera>();
    EXPECT_EQ(camera->Name(), "Main Camera");
    EXPECT_EQ(camera->CullingMask(), Camera::Everything);
    int ui = LayerMask::NameToLayer("UI");
    // Clears one bit and keeps the rest: for a layer 3, 1 << 3 is 8, and the inverted value has
    // all bits set except that one.
    camera->SetCullingMask(camera->CullingMask() & ~(1 << ui));
    EXPECT_FALSE(camera->Draws(ui));
    EXPECT_TRUE(camera->Draws(0));
    EXPECT_TRUE(camera->Draws(31));
    // Layers end at 31, the last bit of the mask. Shifting a 32-bit int by 32 is undefined, so
    // this needs an answer that does not come from the shift.
    EXPECT_FALSE(camera->Draws(32));
}

TEST(CameraTest, ScenesPlaceItWithItsMask) {
    SceneManager::LoadScene(SceneDescription::Parse(
        R"({"name": "S", "objects": [{"name": "Main Camera",
            "behaviours": [{"type": "Camera", "fields": {"cullingMask": 5}}]}]})", "test"));
    Engine::Step(0.016f);
    Camera *camera = Engine::FindBehaviour<Camera>();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->CullingMask(), 5);
}

} // namespace
} // namespace zemra
