/*
 * Checks how a screen size and a design size become a canvas, a resolution policy and the
 * rectangles in UIConstants. TestAdapter supplies the two sizes, keeps the resize callback so that
 * a test can fire it, and records what reaches OnAdapter. Apply either adapts at once or, with
 * resize listening on, first registers the callback and leaves the adapting to the reports.
 * UIConstants and the logger are static state: tests that expect zeros need a process in which
 * nothing has adapted yet, and a test that sets a logger takes it away again.
 */
#include "zemra/ui/base/ui_adapter_base.h"

#include "support/recording_logger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zemra {
namespace {

class TestAdapter : public UIAdapterBase {
public:
    // A test changes these between two calls of Apply to play a change of screen.
    UIVec2 screen{1080, 1920}, design{1080, 1920};
    std::function<void()> resize;
    int registrations = 0;
    std::vector<AdapterInfo> adapted;

protected:
    UIVec2 GetScreenSize() override { return screen; }
    UIVec2 GetDesignSize() override { return design; }
    void RegisterResizeCallback(std::function<void()> callback) override {
        ++registrations;
        // Only stored: nothing adapts until the test calls resize itself.
        resize = std::move(callback);
    }
    void OnAdapter(const AdapterInfo &info) override { adapted.push_back(info); }
};

// The tolerance covers float division, as in 1080 * 1920 / 1090 = 1902.385.
void ExpectRect(const UIRect &actual, UIRect expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01) << actual.ToString();
    EXPECT_NEAR(actual.y, expected.y, 0.01) << actual.ToString();
    EXPECT_NEAR(actual.width, expected.width, 0.01) << actual.ToString();
    EXPECT_NEAR(actual.height, expected.height, 0.01) << actual.ToString();
}

TEST(UIAdapterBaseTest, EveryScreenRatioGetsItsCanvasPolicyAndAdapterRect) {
    struct Case {
        const char *what;
        // Width comes before height. A design whose orientation differs from the screen's is
        // turned first, so 1920x1080 on a portrait screen counts as 1080x1920.
        UIVec2 design, screen;
        // Matters for screens less elongated than the design. True gives the whole canvas; false
        // keeps the design size and centres it: on a canvas 1440 wide the design's 1080 leaves
        // (1440 - 1080) / 2 = 180 on each side.
        bool fullIfWide;
        // FixedWidth keeps the design width and scales the height: 2048x1536 against 1920 gives
        // 1536 * 1920 / 2048 = 1440. FixedHeight does the same with the axes exchanged.
        ResolutionPolicy policy;
        UIVec2 canvas;
        // On a long screen 60 is taken off at both ends, so 2400 leaves 2280. A canvas of 1950 is
        // only 30 longer than the design and keeps its full length. Near the design ratio, as with
        // 1090/1920 = 0.568 against 0.5625, the whole canvas is used too.
        UIRect adapter;
    } cases[] = {
        {"long portrait: notch margins", {1080, 1920}, {1080, 2400}, false, ResolutionPolicy::FixedWidth, {1080, 2400}, {0, 60, 1080, 2280}},
        {"wide portrait, full", {1080, 1920}, {1536, 2048}, true, ResolutionPolicy::FixedHeight, {1440, 1920}, {0, 0, 1440, 1920}},
        {"wide portrait, bands", {1080, 1920}, {1536, 2048}, false, ResolutionPolicy::FixedHeight, {1440, 1920}, {180, 0, 1080, 1920}},
        {"landscape design turned", {1920, 1080}, {1080, 2400}, false, ResolutionPolicy::FixedWidth, {1080, 2400}, {0, 60, 1080, 2280}},
        {"design ratio", {1080, 1920}, {1080, 1920}, false, ResolutionPolicy::FixedWidth, {1080, 1920}, {0, 0, 1080, 1920}},
        {"within epsilon, portrait", {1080, 1920}, {1090, 1920}, false, ResolutionPolicy::FixedWidth, {1080, 1080 * 1920 / 1090.0f}, {0, 0, 1080, 1080 * 1920 / 1090.0f}},
        {"within epsilon, landscape", {1920, 1080}, {1910, 1080}, false, ResolutionPolicy::FixedHeight, {1910, 1080}, {0, 0, 1910, 1080}},
        {"long landscape: notch margins", {1920, 1080}, {2400, 1080}, false, ResolutionPolicy::FixedHeight, {2400, 1080}, {60, 0, 2280, 1080}},
        {"narrow landscape, bands", {1920, 1080}, {2048, 1536}, false, ResolutionPolicy::FixedWidth, {1920, 1440}, {0, 180, 1920, 1080}},
        {"narrow landscape, full", {1920, 1080}, {2048, 1536}, true, ResolutionPolicy::FixedWidth, {1920, 1440}, {0, 0, 1920, 1440}},
        {"long but short of the margins", {1080, 1920}, {1080, 1950}, false, ResolutionPolicy::FixedWidth, {1080, 1950}, {0, 0, 1080, 1950}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TestAdapter adapter;
        // With listening on, the first Apply would only register the callback, and `adapted` would
        // stay empty.
        adapter.ReAdaptWhenScreenResize = false;
        adapter.FullIfWideScreen = c.fullIfWide;
        adapter.design = c.design;
        adapter.screen = c.screen;
        adapter.Apply();
        ASSERT_EQ(adapter.adapted.size(), 1u);
        EXPECT_EQ(adapter.adapted[0].Resolution, c.policy);
        EXPECT_NEAR(adapter.adapted[0].CanvasSize.x, c.canvas.x, 0.01);
        EXPECT_NEAR(adapter.adapted[0].CanvasSize.y, c.canvas.y, 0.01);
        ExpectRect(UIConstants::AdapterRect, c.adapter);
        ExpectRect(UIConstants::FullScreenRect, {0, 0, c.canvas.x, c.canvas.y});
        // The offset is the corner of the adapter rect, while the centre is that of the whole
        // canvas. ScreenWidth and ScreenHeight stay in screen units: 1536 where the canvas is 1440
        // wide.
        EXPECT_EQ(UIConstants::Offset, (UIVec2{UIConstants::AdapterRect.x, UIConstants::AdapterRect.y}));
        EXPECT_NEAR(UIConstants::Center.x, c.canvas.x / 2, 0.01);
        EXPECT_NEAR(UIConstants::Center.y, c.canvas.y / 2, 0.01);
        EXPECT_EQ(UIConstants::ScreenWidth, c.screen.x);
        EXPECT_EQ(UIConstants::ScreenHeight, c.screen.y);
    }
}

TEST(UIAdapterBaseTest, TheDesignIsTurnedToTheScreenBeforeTheRatiosAreTaken) {
    // The design comes first, then the screen. Unturned, the design ratio would be 1920 / 1080 =
    // 1.78 instead of 0.5625.
    AdapterInfo info = UIAdapterBase::CalculateAdapterInfo(1920, 1080, 1080, 1920);
    EXPECT_FALSE(info.Landscape);
    EXPECT_EQ(info.DesignSize, (UIVec2{1080, 1920}));
    EXPECT_NEAR(info.DesignRatio, 0.5625, 1e-5);
    EXPECT_NEAR(info.ScreenRatio, 0.5625, 1e-5);
}

TEST(UIAdapterBaseTest, ResizeListeningAdaptsOnReportsOnlyAndLogsTheValues) {
    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    TestAdapter adapter;
    adapter.screen = {1080, 2400};
    adapter.Apply();
    // ReAdaptWhenScreenResize keeps its default here, so this first Apply only registers.
    EXPECT_EQ(adapter.registrations, 1);
    EXPECT_TRUE(adapter.adapted.empty()); // the toolkit's first report adapts
    EXPECT_EQ(UIConstants::AdapterRect, UIRect{});

    adapter.resize();
    ASSERT_EQ(adapter.adapted.size(), 1u);
    // The order of the lines and the two decimals are part of the check. The centre 540, 1200 is
    // half of the 1080x2400 canvas, not the middle of a design-sized area.
    EXPECT_EQ(logger->lines, (std::vector<std::string>{
                                 "log:UI Screen Size: width: 1080.00, height: 2400.00",
                                 "log:UI AdapterRect: x: 0.00, y: 60.00, width: 1080.00, height: 2280.00",
                                 "log:UI FullScreenRect: x: 0.00, y: 0.00, width: 1080.00, height: 2400.00",
                                 "log:UI Center: 540.00, 1200.00",
                                 "log:UI Offset: 0.00, 60.00",
                             }));
    adapter.Apply(); // registered now: adapts at once, registers nothing more
    EXPECT_EQ(adapter.adapted.size(), 2u);
    EXPECT_EQ(adapter.registrations, 1);
    Logger::SetLogger(nullptr);
}

TEST(UIAdapterBaseTest, AScreenOfZeroSizeKeepsTheLastAdaptationAndWarns) {
    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    TestAdapter adapter;
    adapter.ReAdaptWhenScreenResize = false;
    adapter.Apply();
    // One good adaptation has to come first, or there would be no earlier values to keep.
    const UIRect before = UIConstants::AdapterRect;
    for (UIVec2 screen : {UIVec2{0, 1920}, UIVec2{1080, 0}, UIVec2{0, 0}}) {
        adapter.screen = screen;
        // Cleared for each size, so that lines[0] below is the warning of this round.
        logger->lines.clear();
        adapter.Apply();
        EXPECT_EQ(UIConstants::AdapterRect, before);
        EXPECT_FALSE(std::isnan(UIConstants::Center.x));
        ASSERT_EQ(logger->Matching("warn:").size(), 1u);
        EXPECT_NE(logger->lines[0].find("not adapted"), std::string::npos) << logger->lines[0];
    }
    // Still the first adaptation alone: the three refused sizes never reached OnAdapter.
    EXPECT_EQ(adapter.adapted.size(), 1u);
    // The calculation can be called without Apply, so it has to cope with a zero screen itself
    // instead of dividing zero by zero.
    AdapterInfo zero = UIAdapterBase::CalculateAdapterInfo(1080, 1920, 0, 0);
    EXPECT_EQ(zero.CanvasSize, UIVec2{});
    Logger::SetLogger(nullptr);
}

TEST(UIAdapterBaseTest, UIConstantsAreZeroUntilTheFirstAdaptation) {
    EXPECT_EQ(UIConstants::AdapterRect, UIRect{});
    EXPECT_EQ(UIConstants::FullScreenRect, UIRect{});
    EXPECT_EQ(UIConstants::Center, UIVec2{});
    EXPECT_EQ(UIConstants::ScreenWidth, 0);
    // These two have a value from the start; 60 is the margin taken off each end of a long screen.
    EXPECT_EQ(UIConstants::SafeAreaSize, 60);
    EXPECT_FLOAT_EQ(UIConstants::DeviceRatio, 1.77f);
}

} // namespace
} // namespace zemra
