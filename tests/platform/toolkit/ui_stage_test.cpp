/*
 * Steps the engine frame by frame and counts how often resize listeners run. Adding a listener
 * calls nothing by itself; the next Engine::Step delivers its first report, and a later step
 * reports again if the size differs from the one last reported. Size changes go through
 * Screen::SetSize and become visible after a step.
 */
#include "zemra/platform/toolkit/ui_stage.h"

#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(UIStageTest, AListenerGetsOneReportOnTheNextStepThenOnlyChanges) {
    std::vector<std::pair<float, float>> reports;
    UIRoot::Inst()->SetContentScaleFactor(1625, 750);
    UIStage::AddResizeListener([&] { reports.emplace_back(UIRoot::Inst()->Width(), UIRoot::Inst()->Height()); });
    EXPECT_TRUE(reports.empty()); // never inside the call that added it
    Engine::Step(0.016f);
    ASSERT_EQ(reports.size(), 1u);
    Engine::Step(0.016f);
    EXPECT_EQ(reports.size(), 1u);

    Screen::SetSize(2400, 1080);
    Engine::Step(0.016f);
    ASSERT_EQ(reports.size(), 2u);
    // The root already has the new size when listeners run: 1080 / 750 per unit.
    EXPECT_NEAR(reports[1].second, 750, 0.01);
    // The height ratio 1080 / 750 = 1.44 sets the scale, not 2400 / 1625, so the width is about
    // 1666.67 units.
    EXPECT_NEAR(reports[1].first, 2400 / (1080.0f / 750), 0.01);

    Screen::SetSize(1000, 1000);
    Screen::SetSize(2400, 1080); // undone before the frame
    Engine::Step(0.016f);
    EXPECT_EQ(reports.size(), 2u);
}

TEST(UIStageTest, AThrowingListenerIsLoggedAndARemovedOneIsNotCalled) {
    LogCapture log;
    int calls = 0;
    UIStage::AddResizeListener([] { throw std::runtime_error("adapter broke"); });
    int id = UIStage::AddResizeListener([&] { ++calls; });
    Engine::Step(0.016f);
    // The throwing listener was added first, so this count shows its exception does not stop the
    // one added after it.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "adapter broke"));
    UIStage::RemoveResizeListener(id);
    // Without a real size change the count would stay at 1 even if the removal had failed.
    Screen::SetSize(800, 600);
    Engine::Step(0.016f);
    EXPECT_EQ(calls, 1);
}

TEST(UIStageTest, AListenerAddedLaterGetsItsOwnFirstReportAndTheOthersNone) {
    int early = 0, late = 0;
    UIStage::AddResizeListener([&] { ++early; });
    Engine::Step(0.016f);
    Engine::Step(0.016f);
    UIStage::AddResizeListener([&] { ++late; });
    Engine::Step(0.016f);
    EXPECT_EQ(early, 1);
    EXPECT_EQ(late, 1);
    Engine::Step(0.016f);
    Screen::SetSize(900, 1600);
    Engine::Step(0.016f);
    EXPECT_EQ(early, 2);
    EXPECT_EQ(late, 2);
}

} // namespace
} // namespace zemra
