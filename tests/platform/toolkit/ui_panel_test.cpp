/*
 * Shows how a scene object gets its UI: a UIPanel behaviour reads package and component names from
 * its fields, builds the component and puts it under the UIRoot. Another behaviour finds that
 * panel through a reference field and reads the finished UI. Enabling, disabling and destroying
 * the panel carry over to the component it built. When building fails, the panel logs an error and
 * has no UI.
 */
#include "zemra/platform/toolkit/ui_panel.h"

#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/scene_manager.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "platform/toolkit/toolkit_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// A behaviour of the boot's kind: it finds its panel through a reference field.
struct BackgroundUser : Behaviour {
    // Filled from the scene: the field names the object "Bg" and receives the UIPanel on it. It
    // stays null without such a field, so it is tested before use.
    UIPanel *Panel = nullptr;
    std::string tipSeen;
    // By the first frame the panel must have built its component, or the tip stays empty and the
    // test fails.
    void OnFirstFrame() override {
        if (Panel && Panel->UI()) tipSeen = static_cast<UIText *>(Panel->UI()->GetChild("_tipText"))->Text();
    }
};
// Runs during static initialisation, so the type and its "Panel" field are known before a test
// parses a scene that names them.
const auto registered = BehaviourTypes::Register<BackgroundUser>("BackgroundUser").Field("Panel", &BackgroundUser::Panel);

class UIPanelTest : public testing::Test {
protected:
    void SetUp() override {
        Resources::SetFolder(dir.Path().string());
        // The description has to be in the resources folder before a panel is created, because the
        // panel adds its package by name.
        test::WriteFile(dir / "UI_HotfixLoad_fui.bytes", test::BootPackageJson);
    }
    test::TempDir dir;
};

TEST_F(UIPanelTest, BuildsItsComponentWhenTheSceneLoadsAndOthersReferToIt) {
    SceneManager::LoadScene(SceneDescription::Parse(R"({"name": "Launch", "objects": [
        {"name": "Bg", "behaviours": [{"type": "UIPanel", "fields": {"packageName": "UI_HotfixLoad",
            "componentName": "Main", "sortingOrder": 3, "fitScreen": true}}]},
        {"name": "Boot", "behaviours": [{"type": "BackgroundUser", "fields": {"Panel": "Bg"}}]}]})",
                                                    "test"));
    // First-frame callbacks are driven by the engine's steps, so frames must pass before the UI
    // and the tip are checked.
    Engine::Step(0.016f);
    Engine::Step(0.016f);
    auto *panel = Engine::FindBehaviour<UIPanel>();
    ASSERT_NE(panel->UI(), nullptr);
    EXPECT_EQ(UIRoot::Inst()->GetChildAt(0), panel->UI());
    EXPECT_EQ(panel->UI()->SortingOrder(), 3);
    EXPECT_EQ(panel->UI()->Width(), UIRoot::Inst()->Width());
    EXPECT_EQ(panel->UI()->ObjectName(), "Bg");
    EXPECT_EQ(Engine::FindBehaviour<BackgroundUser>()->tipSeen, "获取设备信息中");

    panel->SetEnabled(false);
    EXPECT_FALSE(panel->UI()->Visible());
    panel->SetEnabled(true);
    // Taken before the destroy, because the panel cannot be asked for its UI once its object is
    // gone.
    UIComponent *ui = panel->UI();
    Engine::Destroy(panel->Object());
    Engine::Step(0.016f);
    EXPECT_TRUE(ui->IsDisposed());
    EXPECT_EQ(UIRoot::Inst()->NumChildren(), 0);
}

TEST_F(UIPanelTest, AMissingComponentIsLoggedNamingThePanel) {
    LogCapture log;
    auto *panel = SceneObject::Create("Bg")->AddBehaviour<UIPanel>(); // built in OnCreate, with no names
    EXPECT_EQ(panel->UI(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UIPanel: UI package '' is not in the built-in resources"));
    panel->packageName = "UI_HotfixLoad";
    panel->componentName = "Missing";
    // The attempt made while the behaviour was being added came before the names could be set, so
    // the build is started again by hand.
    panel->CreateUI();
    EXPECT_EQ(panel->UI(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "UIPanel: UI package 'UI_HotfixLoad', item 'Missing': no such item"));
}

} // namespace
} // namespace zemra
