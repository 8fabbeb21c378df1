/*
 * Checks what LogConsole hands to its captures and how entries are formatted. A LogCapture
 * collects entries from its construction to the end of its scope, and several can be active
 * together.
 */
#include "zemra/platform/engine/log_console.h"

#include "zemra/core/zemra_exception.h"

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
    // The exception's type name is put in front of its message.
    EXPECT_EQ(capture.Entries()[3].message, "ZemraException: z");
    EXPECT_EQ(LogConsole::Format(capture.Entries()[0]), "[info] i (Obj)");
    // An entry without a context gets no parentheses.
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
    // The inner capture didn't take "both" away from the outer one, and its end left the outer one
    // attached.
    EXPECT_EQ(outer.Messages(LogLevel::Info), (std::vector<std::string>{"both", "outer only"}));
    EXPECT_TRUE(outer.Contains(LogLevel::Info, "outer"));
    EXPECT_FALSE(outer.Contains(LogLevel::Error, "outer"));
}

TEST(LogConsoleTest, ExceptionPointerOfUnknownType) {
    LogCapture capture;
    // An int isn't a std::exception and has no message, hence the fixed text.
    LogConsole::Exception(std::make_exception_ptr(42), "ctx");
    // A null exception pointer logs nothing, so the count below stays at 1.
    LogConsole::Exception(std::exception_ptr{});
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "unknown exception");
}

} // namespace
} // namespace zemra
