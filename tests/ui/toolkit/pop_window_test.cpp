/*
 * Checks the background node that goes with a pop-up: how it catches taps beside the window, dims
 * what lies below and follows the window's visibility. The windows are opened through Show and
 * closed through WindowManager, so the node is tested along the normal path. A destroyed window
 * takes its background with it, while a recycled one leaves it hidden in the layer and picks it up
 * again at the next show.
 */
#include "zemra/ui/toolkit/pop_window.h"

#include "ui/toolkit/window_fixture.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/ui/base/ui_constants.h"

namespace zemra {
namespace {

class PopWindowTest : public test::ToolkitWindowsFixture {};

TEST_F(PopWindowTest, ADefaultBackgroundIsInvisibleButCatchesTapsOutsideTheWindow) {
    auto pop = Show<test::TipPop>("TipPop");
    ASSERT_NE(pop, nullptr);
    auto *bg = dynamic_cast<UIGraph *>(pop->BgNode());
    ASSERT_NE(bg, nullptr);
    // Alpha is zero while Visible stays true: the node must be unseen and still take the tap at
    // (20, 20) below.
    EXPECT_EQ(bg->Alpha(), 0);
    EXPECT_TRUE(bg->Visible());
    EXPECT_EQ(bg->GetColor().r, 13 / 255.0f);
    // Full screen, directly below the window.
    EXPECT_NEAR(bg->GlobalRect().width, UIConstants::FullScreenRect.width, 0.5);
    EXPECT_NEAR(bg->GlobalRect().height, UIConstants::FullScreenRect.height, 0.5);
    auto *layer = pop->Parent();
    EXPECT_EQ(layer->GetChildIndex(bg) + 1, layer->GetChildIndex(pop.get()));

    UIInput::TapAt(20, 20); // outside the 600 x 360 window
    EXPECT_EQ(pop->emptyClicks, 1);
    UIInput::TapAt(540, 1200); // on the window
    // The count stays at 1, so a tap on the window does not also reach the background.
    EXPECT_EQ(pop->emptyClicks, 1);

    WindowManager::CloseWindow("TipPop");
    EXPECT_TRUE(pop->IsDisposed());
    EXPECT_TRUE(bg->IsDisposed()); // disposed with the window
}

TEST_F(PopWindowTest, ADimmingPopUpDrawsItsBackgroundOverTheWindowsBelow) {
    Show<test::ShopWnd>("ShopWnd");
    auto pop = Show<test::DimPop>("DimPop");
    ASSERT_NE(pop, nullptr);
    pop->SetWindowAdapt();
    EXPECT_TRUE(pop->BgNode()->Visible());
    // DimPop sets BgAlpha to DefaultBgAlpha, which appears here as 0.6, against 0 for a plain
    // TipPop.
    EXPECT_FLOAT_EQ(pop->BgNode()->Alpha(), 0.6f);
    UIRenderer::RenderScreen().SavePng(ScreenFile("window-pop-1080x2400.png").string());
    pop->Hide();
    EXPECT_FALSE(pop->BgNode()->Visible());
    pop->ShowFromHide();
    EXPECT_TRUE(pop->BgNode()->Visible());
    // Set when the background already exists, so it is the next Show that has to apply it.
    pop->bhideBgNode = true;
    pop->Show({});
    EXPECT_FALSE(pop->BgNode()->Visible()); // still made, kept hidden
}

TEST_F(PopWindowTest, ABackgroundStaysInTheLayerHiddenWhileItsWindowIsRecycled) {
    class KeptPop : public test::TipPop {
    public:
        // Without destroy on close, closing recycles the window. With dontCreateBg a node is still
        // made, but it is not a graph.
        KeptPop() {
            SetDestroyOnClose(false);
            dontCreateBg = true;
        }
    };
    WindowFactory::Register<KeptPop>();
    WindowManager::UnRegister("TipPop");
    WindowManager::Register("Pop", "TipPop", "Shop", typeid(KeptPop)); // the same item as another class
    auto pop = Show<KeptPop>("TipPop");
    ASSERT_NE(pop, nullptr);
    UIObject *empty = pop->BgNode();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(dynamic_cast<UIGraph *>(empty), nullptr); // a plain node
    WindowManager::CloseWindow("TipPop");
    // The window leaves its layer on recycling, but the background keeps its parent.
    EXPECT_EQ(pop->Parent(), nullptr);
    ASSERT_NE(empty->Parent(), nullptr);
    EXPECT_EQ(empty->Parent()->Name(), "Pop");
    EXPECT_FALSE(empty->Visible());
    // The second show returns the same window with the same background, so neither is built again.
    EXPECT_EQ(Show<KeptPop>("TipPop"), pop);
    EXPECT_EQ(pop->BgNode(), empty);
    EXPECT_TRUE(empty->Visible());
}

} // namespace
} // namespace zemra
