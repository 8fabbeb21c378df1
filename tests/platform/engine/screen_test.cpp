/*
 * Checks the simulated screen: its defaults, its settings and the reporting of size changes.
 * SetSize takes effect at once for readers, but listeners hear of it during the next Engine::Step,
 * and only if the size then differs from the last one reported. All of it is static state, which
 * ResetForTests puts back, listeners included.
 */
#include "zemra/platform/engine/screen.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zemra {
namespace {

using Size = std::pair<int, int>;

TEST(ScreenTest, DefaultsAndSettings) {
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Screen::Height(), 1080);
    EXPECT_EQ(Screen::Dpi(), 96.0f);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1920, 1080}));

    Screen::SetSize(1080, 2400);
    Screen::SetDpi(440);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::Portrait) << "follows the size until set";
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 0, 1080, 2400}));
    Screen::SetSafeArea({0, 60, 1080, 2280});
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    // Once set explicitly, the safe area and the orientation no longer follow the size. The area
    // still fits the new height, as 60 + 2280 = 2340.
    Screen::SetSize(1080, 2340);
    EXPECT_EQ(Screen::SafeArea(), (Rect{0, 60, 1080, 2280}));
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::Dpi(), 440.0f);

    EXPECT_THROW(Screen::SetSize(0, 10), ZemraException);
    EXPECT_THROW(Screen::SetSize(10, -1), ZemraException);
    ResetForTests();
    EXPECT_EQ(Screen::Width(), 1920);
    EXPECT_EQ(Screen::Orientation(), ScreenOrientation::LandscapeLeft);
}

TEST(ScreenTest, AResizeIsReportedOnceOnTheNextFrame) {
    std::vector<Size> reports;
    Screen::AddResizeListener([&](int w, int h) { reports.emplace_back(w, h); });
    // The first step must not report the starting size as if it were a change.
    Engine::Step(0.016f);
    EXPECT_TRUE(reports.empty()) << "no report without a change";

    Screen::SetSize(800, 600);
    Screen::SetSize(1024, 768);
    EXPECT_TRUE(reports.empty()) << "never inside the call that changed the size";
    EXPECT_TRUE(Screen::ResizePending());
    Engine::Step(0.016f);
    // Two changes within a frame give one report, with the final size only.
    EXPECT_EQ(reports, std::vector<Size>{Size(1024, 768)});
    EXPECT_FALSE(Screen::ResizePending());
    Engine::Step(0.016f);
    EXPECT_EQ(reports.size(), 1u);

    Screen::SetSize(640, 480);
    // Returns to the size last reported, so there is no difference left when the step compares
    // them.
    Screen::SetSize(1024, 768);
    Engine::Step(0.016f);
    EXPECT_EQ(reports.size(), 1u) << "a change undone within the frame is not reported";
}

TEST(ScreenTest, ListenersRunInOrderAndAFailingOneDoesNotStopTheOthers) {
    std::vector<std::string> calls;
    int first = Screen::AddResizeListener([&](int, int) { calls.push_back("first"); });
    Screen::AddResizeListener([&](int, int) {
        calls.push_back("throws");
        throw std::runtime_error("layout failed");
    });
    Screen::AddResizeListener([&](int, int) { calls.push_back("last"); });
    LogCapture log;
    Screen::SetSize(100, 100);
    Engine::Step(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "throws", "last"}));
    // The exception is caught per listener and logged, so it neither leaves Step nor prevents the
    // third call, and nothing else is logged.
    ASSERT_EQ(log.Entries().size(), 1u);
    EXPECT_EQ(log.Entries()[0].level, LogLevel::Exception);
    EXPECT_NE(log.Entries()[0].message.find("layout failed"), std::string::npos);

    Screen::RemoveResizeListener(first);
    calls.clear();
    Screen::SetSize(200, 100);
    Engine::Step(0.016f);
    EXPECT_EQ(calls, (std::vector<std::string>{"throws", "last"}));
}

TEST(ScreenTest, TheResetDropsListeners) {
    int calls = 0;
    Screen::AddResizeListener([&](int, int) { ++calls; });
    ResetForTests();
    // A real change of size, so a listener that had survived the reset would be called in the
    // step.
    Screen::SetSize(10, 10);
    Engine::Step(0.016f);
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace zemra
