#include "zemra/platform/engine/log_console.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(LogConsoleTest, CaptureCollectsEveryLevelInOrder) {
    LogCapture capture;
    LogConsole::Info("i", "Obj");
    LogConsole::Warning("w");
    LogConsole::Error("e");
    LogConsole::Exception(ZemraException("z"));
    ASSERT_EQ(capture.Entries().size(), 4u);
    EXPECT_EQ(capture.Entries()[0].context, "Obj");
    EXPECT_EQ(capture.Entries()[3].level, LogLevel::Exception);
    EXPECT_EQ(capture.Entries()[3].message, "ZemraException: z");
    EXPECT_EQ(LogConsole::Format(capture.Entries()[0]), "[info] i (Obj)");
    EXPECT_EQ(LogConsole::Format(capture.Entries()[2]), "[error] e");
}

TEST(LogConsoleTest, NestedCapturesAndRemovedSinks) {
    LogCapture outer;
    {
        LogCapture inner;
        LogConsole::Info("both");
        EXPECT_EQ(inner.Entries().size(), 1u);
    }
    LogConsole::Info("outer only");
    EXPECT_EQ(outer.Messages(LogLevel::Info), (std::vector<std::string>{"both", "outer only"}));
    EXPECT_TRUE(outer.Contains(LogLevel::Info, "outer"));
    EXPECT_FALSE(outer.Contains(LogLevel::Error, "outer"));
}

TEST(LogConsoleTest, ExceptionPointerOfUnknownType) {
    LogCapture capture;
    LogConsole::Exception(std::make_exception_ptr(42), "ctx");
    LogConsole::Exception(std::exception_ptr{});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "unknown exception");
}

TEST(DebugLinesTest, PruneDropsExpiredLines) {
    DebugLines::Draw({}, {1, 0, 0}, Color::Red(), 0);    // one frame
    DebugLines::Draw({}, {0, 1, 0}, Color::Red(), 1.0f); // one second
    Time::AdvanceFrame(0.5f);
    DebugLines::Prune(Time::ScaledTime());
    ASSERT_EQ(DebugLines::Lines().size(), 1u);
    EXPECT_EQ(DebugLines::Lines()[0].end.y, 1);
    Time::AdvanceFrame(0.6f);
    DebugLines::Prune(Time::ScaledTime());
    EXPECT_TRUE(DebugLines::Lines().empty());
}

TEST(TimeTest, ClocksAdvanceByFrameAndRealtimeIsInjected) {
    Time::SetTimeScale(0.5f);
    Time::AdvanceFrame(0.2f);
    Time::AdvanceFrame(0.2f);
    EXPECT_FLOAT_EQ(Time::DeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::ScaledTime(), 0.2f);
    EXPECT_FLOAT_EQ(Time::UnscaledTime(), 0.4f);
    EXPECT_EQ(Time::FrameCount(), 2);

    FakeRealtime clock(0.25);
    clock.Install();
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 0);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 0.25f);
    clock.Advance(10);
    EXPECT_FLOAT_EQ(Time::RealtimeSinceStartup(), 10.5f);
}

TEST(TimeTest, ResetRestoresDefaults) {
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_EQ(Time::TargetFrameRate(), -1);
}

} // namespace
} // namespace zemra
