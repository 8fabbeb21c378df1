/*
 * Drives WindowContainer directly, next to the layers the fixture has already made. One test taps
 * through two stacked layers to see which object takes the touch; the other follows a single layer
 * from Init to Destroy. Init leaves a layer hidden, so it has to be activated before it can take
 * part in a tap.
 */
#include "zemra/ui/toolkit/window_container.h"

#include "ui/toolkit/window_fixture.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_root.h"

namespace zemra {
namespace {

class WindowContainerTest : public test::ToolkitWindowsFixture {};

TEST_F(WindowContainerTest, OnlyALayerThatSwallowsTouchesBlocksTheLayersBelow) {
    for (bool swallow : {false, true}) {
        SCOPED_TRACE(swallow);
        auto low = std::make_shared<WindowContainer>();
        // The suffix gives each round its own group names, "Low0" and then "Low1", because groups
        // are looked up by name.
        low->Init("Low" + std::to_string(swallow), false);
        auto high = std::make_shared<WindowContainer>();
        high->Init("High" + std::to_string(swallow), swallow);
        auto *button = UIObject::New<UIComponent>();
        button->SetSize(1080, 1920);
        low->Root()->AddChild(button);
        low->SetActive(true);
        high->SetActive(true);
        const UIObject *took = UIInput::TapAt(500, 500);
        // The upper layer has no children, so when it swallows touches its root itself is the
        // object hit.
        EXPECT_EQ(took, swallow ? static_cast<const UIObject *>(high->Root()) : button);
        high->SetActive(false);
        EXPECT_EQ(UIInput::TapAt(500, 500), button);
        EXPECT_EQ(WindowManager::GetWindowGroup(low->Root()->Name())->Container(), low);
    }
}

TEST_F(WindowContainerTest, DepthOrdersTheLayersOnTheRootAndDestroyDisposesTheLayer) {
    auto container = std::make_shared<WindowContainer>();
    container->Init("Extra", false);
    UIComponent *root = container->Root();
    EXPECT_EQ(root->Parent(), UIRoot::Inst());
    EXPECT_FALSE(root->Visible());
    EXPECT_EQ(root->Width(), UIConstants::FullScreenRect.width);
    container->SetDepth(0);
    // Depth is the child index on the root, and 0 puts the layer behind all the others.
    EXPECT_EQ(UIRoot::Inst()->GetChildIndex(root), 0);
    EXPECT_EQ(container->Depth(), 0);
    container->SetIgnoreGetTopWindow(true);
    EXPECT_TRUE(WindowManager::GetWindowGroup("Extra")->IgnoreGetTopWindow());
    container->Destroy();
    EXPECT_TRUE(root->IsDisposed());
    EXPECT_EQ(container->Root(), nullptr);
}

} // namespace
} // namespace zemra
