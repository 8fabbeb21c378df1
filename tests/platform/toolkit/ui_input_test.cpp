/*
 * Finds the object under a point or at a path and runs its click, using small trees hung under the
 * shared UIRoot. TapAt takes screen pixels, which the root's scale turns into units, and returns
 * the object hit or null. ClickPath and Find take names joined by slashes instead, and ClickPath
 * throws when the object is absent or hidden. What a handler throws or disposes must not break the
 * tap that ran it.
 */
#include "zemra/platform/toolkit/ui_input.h"

#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "platform/toolkit/toolkit_fixtures.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// The size comes from DrawRect, so the box can be hit from (x, y) to (x + w, y + h) in the
// parent's units.
UIGraph *Box(UIComponent *parent, const char *name, float x, float y, float w, float h) {
    auto *g = UIObject::New<UIGraph>();
    g->SetName(name);
    g->SetXY(x, y);
    g->DrawRect(w, h, 0, {}, Color::White());
    parent->AddChild(g);
    return g;
}

TEST(UIInputTest, ATapReachesTheTopmostShownTouchableObject) {
    Screen::SetSize(1000, 500);
    UIRoot::Inst()->SetContentScaleFactor(500, 250); // 2 pixels per unit
    auto *panel = UIObject::New<UIComponent>();
    panel->SetName("panel");
    panel->SetXY(100, 50);
    panel->SetSize(200, 100);
    panel->SetOpaque(false);
    UIRoot::Inst()->AddChild(panel);
    // In the panel's units the first box covers x 0 to 100 and the second 50 to 150. Root x 120 is
    // local 20, inside the first alone; root x 160 is local 60, inside both.
    auto *under = Box(panel, "under", 0, 0, 100, 100);
    auto *over = Box(panel, "over", 50, 0, 100, 100);

    // Points in pixels: (panel.x + local x) * 2.
    EXPECT_EQ(UIInput::TapAt(2 * 120, 2 * 60), under);
    EXPECT_EQ(UIInput::TapAt(2 * 160, 2 * 60), over);   // later child on top
    under->SetSortingOrder(1);
    EXPECT_EQ(UIInput::TapAt(2 * 160, 2 * 60), under);  // sorting order wins
    under->SetVisible(false);
    EXPECT_EQ(UIInput::TapAt(2 * 160, 2 * 60), over);
    over->SetTouchable(false);
    EXPECT_EQ(UIInput::TapAt(2 * 160, 2 * 60), nullptr); // the panel is not opaque
    panel->SetOpaque(true);
    EXPECT_EQ(UIInput::TapAt(2 * 160, 2 * 60), panel);
    // Root (10, 10) lies outside the panel, which starts at (100, 50), so being opaque does not
    // help it here.
    EXPECT_EQ(UIInput::TapAt(2 * 10, 2 * 10), nullptr);
}

TEST(UIInputTest, ATapRunsTheClickAndLogsWhatItThrows) {
    LogCapture log;
    auto *btn = UIObject::New<UIButton>();
    btn->SetName("btn");
    btn->SetSize(10, 10);
    UIRoot::Inst()->AddChild(btn);
    // The exception stays inside the tap: it goes to the log, and TapAt still returns the button.
    btn->SetClickAction([] { throw std::runtime_error("handler failed"); });
    EXPECT_EQ(UIInput::TapAt(5, 5), btn);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "handler failed"));
}

TEST(UIInputTest, ClickByPathRunsTheActionOfTheShowingOnly) {
    UIPackage::AddPackage(test::BootPackageJson, "", nullptr);
    auto *main = static_cast<UIComponent *>(UIPackage::CreateObject("UI_HotfixLoad", "Main"));
    UIRoot::Inst()->AddChild(main);
    EXPECT_EQ(test::ThrownMessage([] { UIInput::ClickPath("Main/DownloadDialog/btn"); }),
              "UI object 'Main/DownloadDialog/btn' is not shown ('Main/DownloadDialog' is hidden)");
    EXPECT_EQ(test::ThrownMessage([] { UIInput::ClickPath("Main/Nothing/btn"); }), "No UI object at 'Main/Nothing/btn'");

    auto *dialog = main->GetChild("DownloadDialog");
    // Find reaches into the hidden dialog, where ClickPath refuses to go.
    auto *btn = static_cast<UIButton *>(UIInput::Find("Main/DownloadDialog/btn"));
    int confirmed = 0;
    auto show = [&] {
        dialog->SetVisible(true);
        // Setting the action replaces the one from the showing before, so a dialog shown twice
        // still confirms once.
        btn->SetClickAction([&] {
            ++confirmed;
            dialog->SetVisible(false);
        });
    };
    show();
    show(); // shown twice, confirmed once: the action runs once
    UIInput::ClickPath("Main/DownloadDialog/btn");
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(dialog->Visible());
}

TEST(UIInputTest, DisposeDuringATapCallback) {
    auto *dialog = UIObject::New<UIComponent>();
    dialog->SetSize(100, 100);
    UIRoot::Inst()->AddChild(dialog);
    auto *btn = Box(dialog, "btn", 0, 0, 50, 50);
    int after = 0;
    // The listener disposes the button's own parent in the middle of the tap. The dialog's
    // listener must then stay silent, which is why the counter is expected to be 0.
    btn->AddClickListener([&] { dialog->Dispose(); });
    dialog->AddClickListener([&] { ++after; });
    EXPECT_EQ(UIInput::TapAt(10, 10), btn);
    EXPECT_EQ(after, 0);
    // No engine step has run since the tap, so the disposed button can still be asked about its
    // state.
    EXPECT_TRUE(btn->IsDisposed());
    EXPECT_EQ(UIInput::TapAt(10, 10), nullptr);
}

} // namespace
} // namespace zemra
