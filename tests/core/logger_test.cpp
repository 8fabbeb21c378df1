/*
 * Checks the static Logger front, which passes each call to the ILogger installed with SetLogger
 * and drops it when there is none. RecordingLogger shows what is forwarded, while DefaultLogger is
 * followed through Debugger to the console, so Debugger::Enable must be on for its messages to
 * appear.
 */
#include "zemra/core/logger.h"

#include "zemra/core/debugger.h"
#include "zemra/core/default_logger.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Turns each call into one string, with the assert condition as 1 or 0, so a single comparison
// covers kind, order and arguments.
struct RecordingLogger : ILogger {
    std::vector<std::string> calls;
    void Log(const std::string &m) override { calls.push_back("log " + m); }
    void Warn(const std::string &m) override { calls.push_back("warn " + m); }
    void Error(const std::string &m) override { calls.push_back("error " + m); }
    void Assert(bool c, const std::string &m) override {
        calls.push_back(std::string("assert ") + (c ? "1 " : "0 ") + m);
    }
};

TEST(LoggerTest, SilentWithoutSink) {
    // With Debugger on, an empty capture means that Logger itself dropped the messages.
    Debugger::Enable = true;
    LogCapture capture;
    Logger::Log("a");
    Logger::Warn("b");
    Logger::Error("c");
    Logger::Assert(false, "d");
    EXPECT_TRUE(capture.Entries().empty());
    EXPECT_EQ(Logger::Current(), nullptr);
}

TEST(LoggerTest, ForwardsToInstalledSink) {
    auto sink = std::make_shared<RecordingLogger>();
    Logger::SetLogger(sink);
    Logger::Log("a");
    Logger::Warn("b");
    Logger::Error("c");
    // An assertion that holds is forwarded too; deciding whether to show it is up to the sink.
    Logger::Assert(true, "d");
    EXPECT_EQ(sink->calls, (std::vector<std::string>{"log a", "warn b", "error c", "assert 1 d"}));
}

TEST(LoggerTest, DefaultLoggerReachesDebugger) {
    Logger::SetLogger(std::make_shared<DefaultLogger>());
    Debugger::Enable = true;
    LogCapture capture;
    Logger::Log("hello");
    Logger::Warn("careful");
    Logger::Error("broken");
    Logger::Assert(true, "never shown");
    Logger::Assert(false, "assertion shown");
    EXPECT_EQ(capture.Messages(LogLevel::Info), (std::vector<std::string>{"hello"}));
    EXPECT_EQ(capture.Messages(LogLevel::Warning), (std::vector<std::string>{"careful"}));
    EXPECT_EQ(capture.Messages(LogLevel::Error), (std::vector<std::string>{"broken", "assertion shown"}));
}

} // namespace
} // namespace zemra
