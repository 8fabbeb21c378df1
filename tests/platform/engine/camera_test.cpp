#include "zemra/platform/engine/camera.h"

#include "zemra/platform/engine/layer_mask.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(CameraTest, RemovingTheUiLayerFromTheCullingMask) {
    Camera camera("Main Camera");
    EXPECT_EQ(camera.CullingMask(), Camera::Everything);
    int ui = LayerMask::NameToLayer("UI");
    camera.SetCullingMask(camera.CullingMask() & ~(1 << ui));
    EXPECT_FALSE(camera.Draws(ui));
    EXPECT_TRUE(camera.Draws(0));
    EXPECT_TRUE(camera.Draws(31));
    EXPECT_FALSE(camera.Draws(32));
}

} // namespace
} // namespace zemra
