/*
 * Follows windows through show, adaptation, click, close and reuse, using the memory package
 * loader of the fixture. The order of callbacks is read from the Journal, which the windows and
 * the loader write to; Take returns the entries and empties it, so each check sees what happened
 * since the last one. Geometry is checked with ExpectBox, and on a change of screen size only
 * after an engine step has passed the new size on.
 */
#include "zemra/ui/toolkit/window_base.h"

#include "ui/toolkit/window_fixture.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_group.h"

namespace zemra {
namespace {

using test::Journal;

class WindowBaseTest : public test::ToolkitWindowsFixture {};

// Compares centre and size with half a unit of tolerance, so rounding in the scaling does not fail
// a test. For the rectangle {0, 60, 1080, 2280} the centre is (540, 60 + 1140) = (540, 1200).
void ExpectBox(const UIObject &o, float cx, float cy, float w, float h) {
    const Rect r = o.GlobalRect();
    EXPECT_NEAR(r.x + r.width / 2, cx, 0.5) << o.Name();
    EXPECT_NEAR(r.y + r.height / 2, cy, 0.5) << o.Name();
    EXPECT_NEAR(r.width, w, 0.5) << o.Name();
    EXPECT_NEAR(r.height, h, 0.5) << o.Name();
}

TEST_F(WindowBaseTest, AWindowDefinedAsContentIsShownBoundAdaptedClickedAndClosed) {
    // Drops entries left by earlier tests, since the journal outlives the fixture.
    Journal::Take();
    auto shop = Show<test::ShopWnd>("ShopWnd");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(loader->loads, std::vector<std::string>{"Shop"}); // the header's package is the same
    // The window is fully shown before its header is set up, and the header is then told which
    // window it belongs to. The single BeginLoad and EndLoad pair covers both.
    EXPECT_EQ(Journal::Take(), "BeginLoad; EndLoad; ShopWnd.OnInit; ShopWnd.InitEvents; ShopWnd.OnShow; TopBar.OnInit; "
                               "TopBar.OnShow ShopWnd");

    // Bound from the table.
    EXPECT_EQ(shop->title, shop->Find("title"));
    EXPECT_EQ(shop->closeBtn, shop->Find("closeBtn"));
    EXPECT_EQ(shop->cells, (std::vector<UIText *>{static_cast<UIText *>(shop->Find("list/cell0")),
                                                  static_cast<UIText *>(shop->Find("list/cell1")),
                                                  static_cast<UIText *>(shop->Find("list/cell2"))}));
    // Adapted before it was shown: a Bang window fills the adapter rectangle of a long screen.
    EXPECT_EQ(shop->adapterAtShow, (UIRect{0, 60, 1080, 2280}));
    ExpectBox(*shop, 540, 1200, 1080, 2280);
    EXPECT_EQ(shop->Parent()->Name(), "Normal");
    EXPECT_TRUE(shop->Parent()->Visible());
    EXPECT_FALSE(shop->Opaque());

    auto header = std::dynamic_pointer_cast<test::TopBar>(WindowManager::GetWindowGroup("Normal")->GetWindowHeader());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->coins, header->Find("coins"));
    EXPECT_EQ(header->Window(), shop);
    EXPECT_EQ(header->Parent(), shop->Parent());
    // Children later in the list are drawn on top, so the header must have the last index.
    EXPECT_EQ(header->Parent()->GetChildIndex(header.get()), header->Parent()->NumChildren() - 1); // above the window
    ExpectBox(*header, 540, 1200, 1080, 2280);

    UIRenderer::RenderScreen().SavePng(ScreenFile("window-bang-1080x2400.png").string());

    UIInput::ClickPath("Normal/ShopWnd/closeBtn");
    EXPECT_EQ(WindowManager::GetWindow("ShopWnd"), nullptr);
    EXPECT_TRUE(shop->IsDisposed()); // destroyed on close
    // The journal was emptied after the show, so this entry can only come from the click.
    EXPECT_NE(Journal::Take().find("ShopWnd.OnClose"), std::string::npos);
}

TEST_F(WindowBaseTest, ARecycledWindowInitsOnceAndRegistersItsEventsOnEveryShow) {
    Journal::Take();
    auto kept = Show<test::KeptWnd>("KeptWnd");
    ASSERT_NE(kept, nullptr);
    WindowManager::CloseWindow("KeptWnd");
    EXPECT_FALSE(kept->IsDisposed());
    EXPECT_FALSE(kept->Visible());
    // -1 marks a window that is off the stack, although the object is kept.
    EXPECT_EQ(kept->StackPos(), -1);
    auto again = Show<test::KeptWnd>("KeptWnd");
    EXPECT_EQ(again, kept);
    // The second show has no load and no OnInit, but InitEvents runs again. Handlers registered
    // there therefore have to be gone after a close, or they would pile up.
    EXPECT_EQ(Journal::Take(), "BeginLoad; EndLoad; KeptWnd.OnInit; KeptWnd.InitEvents; KeptWnd.OnShow; KeptWnd.OnClose; "
                               "KeptWnd.OnRecycle; KeptWnd.InitEvents; KeptWnd.OnShow");
    EXPECT_TRUE(again->IsShow());
}

// Each window type on three screens, portrait turned to landscape on the way.
TEST_F(WindowBaseTest, ScreenChangesRefitBangCenterAndFullScreenWindows) {
    auto full = Show<test::FullWnd>("FullWnd");
    auto shop = Show<test::KeptWnd>("KeptWnd");
    auto center = Show<test::CenterWnd>("CenterWnd");
    ASSERT_TRUE(full && shop && center);
    auto *layer = shop->Parent();
    // Screen size in pixels, then the expected canvas size and adapter rectangle in UI units. For
    // 1536 x 2048 the scale is 2048 / 1920 = 1.0667, so the canvas is 1440 x 1920. The fixture
    // leaves fullIfWide off, so the adapter stays 1080 wide and is centred at (1440 - 1080) / 2 =
    // 180.
    struct Case {
        int sw, sh;
        float cw, ch;
        UIRect adapter;
    } cases[] = {
        {1080, 2400, 1080, 2400, {0, 60, 1080, 2280}},
        {2400, 1080, 2400, 1080, {60, 0, 2280, 1080}},
        {1536, 2048, 1440, 1920, {180, 0, 1080, 1920}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
        Screen::SetSize(c.sw, c.sh);
        // The stage reports the new size during a step; before it the constants still describe the
        // previous screen.
        Engine::Step(0.016f);
        EXPECT_EQ(UIConstants::AdapterRect, c.adapter);
        EXPECT_NEAR(UIRoot::Inst()->Width(), c.cw, 0.5);
        EXPECT_NEAR(UIRoot::Inst()->Height(), c.ch, 0.5);
        EXPECT_NEAR(layer->Width(), c.cw, 0.5);
        EXPECT_NEAR(layer->Height(), c.ch, 0.5);
        ExpectBox(*full, c.cw / 2, c.ch / 2, c.cw, c.ch);
        ExpectBox(*shop, c.cw / 2, c.ch / 2, c.adapter.width, c.adapter.height);
        // A centred window keeps its own 600 x 400 on every screen and only moves.
        ExpectBox(*center, c.cw / 2, c.ch / 2, 600, 400);
        UIRenderer::RenderScreen().SavePng(
            ScreenFile("window-types-" + std::to_string(c.sw) + "x" + std::to_string(c.sh) + ".png").string());
    }
}

} // namespace
} // namespace zemra
