/*
 * Checks what starting the UI leaves behind: window groups, log lines and the UIConstants
 * rectangles. The first test goes through the fixture's StartUI, where the adaptation arrives with
 * the stage's first report. The second builds a UIInitializer by hand with resize listening off,
 * so Init itself must adapt.
 */
#include "zemra/ui/toolkit/ui_initializer.h"

#include "support/recording_logger.h"
#include "ui/toolkit/window_fixture.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/ui/base/ui_constants.h"

namespace zemra {
namespace {

class UIInitializerTest : public test::ToolkitWindowsFixture {
protected:
    // Keeps the fixture from starting the UI, so a test can install its logger first or build its
    // own initializer.
    void SetUp() override {}
};

TEST_F(UIInitializerTest, OneGroupPerLayerInHierarchyOrderAndEveryConstantSetBeforeTheFirstWindow) {
    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    StartUI(1080, 2400);
    EXPECT_EQ(logger->Matching("初始化WindowContainers").size(), 1u);
    EXPECT_EQ(logger->Matching("\t"), (std::vector<std::string>{"log:\tBack", "log:\tNormal", "log:\tPop"}));
    std::vector<std::string> groups;
    for (const auto &group : WindowManager::WindowGroupList()) groups.push_back(group->Name());
    EXPECT_EQ(groups, (std::vector<std::string>{"Back", "Normal", "Pop"}));
    EXPECT_EQ(UIRoot::Inst()->Name(), "UIContainer");
    // Adapted once, by the stage's first report.
    EXPECT_EQ(logger->Matching("UI AdapterRect").size(), 1u);
    EXPECT_EQ(UIConstants::ScreenWidth, 1080);
    EXPECT_EQ(UIConstants::ScreenHeight, 2400);
    EXPECT_EQ(UIConstants::FullScreenRect, (UIRect{0, 0, 1080, 2400}));
    // The 2400 high screen splits into 60 + 2280 + 60, so the offset is 60 and the centre is 60 +
    // 2280 / 2 = 1200.
    EXPECT_EQ(UIConstants::AdapterRect, (UIRect{0, 60, 1080, 2280}));
    EXPECT_EQ(UIConstants::Offset, (UIVec2{0, 60}));
    EXPECT_EQ(UIConstants::Center, (UIVec2{540, 1200}));
    auto shop = Show<test::ShopWnd>("ShopWnd");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->adapterAtShow, UIConstants::AdapterRect);
    Logger::SetLogger(nullptr);
}

TEST_F(UIInitializerTest, WithoutResizeListeningTheUIIsAdaptedAtOnce) {
    Screen::SetSize(2400, 1080);
    auto loader = std::make_shared<test::MemoryPackageLoader>();
    auto adapter = std::make_unique<UIAdapter>(1080, 1920);
    // With no UI object there are no layers to find, hence the empty group list below.
    UIInitializer initializer(nullptr, std::move(adapter), loader);
    initializer.Init(false, true);
    EXPECT_EQ(UIConstants::AdapterRect, (UIRect{60, 0, 2280, 1080}));
    EXPECT_TRUE(WindowManager::WindowGroupList().empty());
}

} // namespace
} // namespace zemra
