/*
 * These tests run zemra-update as a separate process against a small version tree served by the
 * test, then check its exit status, its text and the device folder it fills. SetUp writes a tree
 * that updates without error; a test then changes or adds one piece before it runs the tool.
 * Status 0 is a finished update, 1 a failed stage, 2 a stop verdict or bad arguments.
 */
#include "support/loopback_server.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zemra {
namespace {

test::ProgramRun RunTool(const std::string &arguments) { return test::RunProgram("zemra-update", arguments); }

class ZemraUpdateTest : public testing::Test {
public:
    // The files form a chain: ver.config names the hot version h1, its folder holds the list, and
    // the list gives the hash of a.txt. The hash is taken from the same text, so a test that
    // rewrites only a.txt makes the two disagree.
    void SetUp() override {
        _server.ServeFolder(_cdn.Path());
        std::filesystem::create_directories(_package.Path());
        test::WriteFile(_cdn / "2.0/ver.config", "h1");
        test::WriteFile(_cdn / "2.0/h1/a.txt", "alpha");
        test::WriteFile(_cdn / "2.0/h1/updateList.json",
                        R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("alpha") + R"("}]})");
    }
    // The paths are not quoted, so they must hold no spaces. Extra options come last.
    std::string Args(const std::string &extra = "") const {
        return "--cdn " + _server.Url("/") + " --version 2.0 --package " + _package.Path().string() + " --data " +
               _data.Path().string() + " " + extra;
    }
    test::TempDir _cdn, _package, _data;
    test::LoopbackServer _server;
};

TEST_F(ZemraUpdateTest, UpdatesADeviceFolder) {
    auto outcome = RunTool(Args());
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    EXPECT_EQ(test::ReadFile(_data / "a.txt"), "alpha");
    EXPECT_NE(outcome.output.find("获取热更版本 h1"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("Initialize Success with "), std::string::npos);
}

TEST_F(ZemraUpdateTest, FailureEndsWithTheErrorAndStatusOne) {
    test::WriteFile(_cdn / "2.0/h1/a.txt", "tampered");
    auto outcome = RunTool(Args());
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    // rfind with position 0 can match only at the start, so this checks how the line begins.
    EXPECT_EQ(outcome.LastLine().rfind("hash error :local ", 0), 0u) << outcome.output;
    // A file whose hash does not match must not be left under its real name.
    EXPECT_FALSE(std::filesystem::exists(_data / "a.txt"));
}

TEST_F(ZemraUpdateTest, VersionGateVerdicts) {
    test::WriteFile(_cdn / "ForServer/appversion.json",
                    R"([{"channel": 32, "ver": "1.0.1", "Max_ver": "1.5", "url": "store", "msg": ""}])");
    struct Case {
        const char *installed;
        int status;
        const char *verdict;
    } cases[] = {{"1.0.1", 2, "verdict StopVersion"}, {"1.2", 0, "verdict SkpVersion"}, {"1.5", 0, "verdict Run"}};
    // With ver 1.0.1 and Max_ver 1.5, a version equal to ver is stopped, 1.2 between the two may
    // be skipped, and 1.5 itself already runs. Only the stop changes the exit status.
    for (const auto &c : cases) {
        auto outcome = RunTool(Args(std::string("--app-version ") + c.installed));
        EXPECT_EQ(outcome.status, c.status) << outcome.output;
        EXPECT_NE(outcome.output.find(c.verdict), std::string::npos) << outcome.output;
    }
}

// Alone, the verdict would give 2 and the changed file 1. Together they give 1, while the verdict
// is still printed.
TEST_F(ZemraUpdateTest, AFailedStageWinsOverAStopVerdict) {
    test::WriteFile(_cdn / "ForServer/appversion.json",
                    R"([{"channel": 32, "ver": "1.0.1", "Max_ver": "1.5", "url": "store", "msg": ""}])");
    test::WriteFile(_cdn / "2.0/h1/a.txt", "tampered");
    auto outcome = RunTool(Args("--app-version 1.0.1"));
    EXPECT_EQ(outcome.status, 1) << outcome.output;
    EXPECT_NE(outcome.output.find("verdict StopVersion"), std::string::npos) << outcome.output;
}

TEST_F(ZemraUpdateTest, HelpListsTheOptionsAndExitStatuses) {
    for (const char *flag : {"--help", "-h"}) {
        auto outcome = RunTool(flag);
        EXPECT_EQ(outcome.status, 0) << outcome.output;
        EXPECT_EQ(outcome.output.rfind("usage: zemra-update", 0), 0u) << outcome.output;
        EXPECT_NE(outcome.output.find("this wins over any verdict of the gate"), std::string::npos);
    }
}

TEST_F(ZemraUpdateTest, BadArgumentsPrintUsage) {
    struct Case {
        const char *arguments, *error;
    } cases[] = {{"", "--cdn is required"},
                 {"--cdn http://x/", "--package is required"},
                 {"--package /tmp", "--cdn is required"},
                 {"--cdn http://x --package /tmp", "must end with a slash"},
                 {"--cdn http://x/ --package /tmp --bogus", "--bogus"},
                 {"--cdn http://x/ --package /tmp --version", "--version"},
                 {"--cdn http://x/ --package /tmp --public-key AAAA", "--public-key: not an Ed25519 public key"}};
    // The first case lacks both required options and reports --cdn, so that one is checked first.
    // In the --version case the option stands last, with no value after it.
    for (const auto &c : cases) {
        auto outcome = RunTool(c.arguments);
        EXPECT_EQ(outcome.status, 2) << c.arguments;
        EXPECT_EQ(outcome.output.rfind("zemra-update: ", 0), 0u) << outcome.output;
        EXPECT_NE(outcome.output.find(c.error), std::string::npos) << outcome.output;
        EXPECT_NE(outcome.output.find("usage: zemra-update --cdn URL --package DIR [options]"), std::string::npos)
            << c.arguments;
    }
}

} // namespace
} // namespace zemra
