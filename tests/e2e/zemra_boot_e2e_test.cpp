// zemra-boot against a real nginx serving the game as zemra-publish wrote it: a first boot into an
// empty folder, a hot update, nginx going away in the middle of a download, and the boot killed at
// fixed points of a first start.
#include "support/child_process.h"
#include "support/nginx_server.h"
#include "support/program_run.h"
#include "support/published_game.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <set>

namespace zemra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::IsEmpty;

// A listed file only the CDN holds, large enough to be cut in the middle when it is throttled.
constexpr const char *LargeFile = "large.bin";
constexpr size_t LargeBytes = 4 << 20;
constexpr uint64_t ThrottledRate = 2 << 20; // two seconds for the large file

std::string LargeBody() {
    std::string body(LargeBytes, '\0');
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 7);
    return body;
}

class ZemraBootE2ETest : public testing::Test {
public:
    void SetUp() override {
        _game.AddCdnFile(LargeFile, LargeBody());
        ASSERT_EQ(_game.Publish(true), "");
    }

    void StartNginx(bool throttled) {
        if (throttled) _nginx.Throttle(_game.HotPath() + LargeFile, ThrottledRate);
        std::string error;
        ASSERT_TRUE(_nginx.Start(&error)) << error;
    }

    std::unique_ptr<test::ChildProcess> StartBoot(const fs::path &data,
                                                  std::vector<std::string> extra = {"--uncapped"}) {
        std::vector<std::string> argv = _game.BootCommand(data);
        argv.insert(argv.end(), {"--cdn", _nginx.Url("/"), "--yes", "--frames", "120"});
        argv.insert(argv.end(), extra.begin(), extra.end());
        std::string error;
        auto boot = test::ChildProcess::Start(argv, &error);
        EXPECT_TRUE(boot) << error;
        return boot;
    }

    // Boots to the end; the exit status (the output goes to `output`).
    int Boot(const fs::path &data, std::string &output) {
        auto boot = StartBoot(data);
        if (!boot) return -1;
        auto status = boot->Wait();
        output = boot->Output();
        return status.value_or(-1);
    }

    test::TempDir _root;
    test::PublishedGame _game{test::TheGame(), _root / "game"};
    test::NginxServer _nginx{_game.Cdn(), _root / "nginx"};
    fs::path _data = _root / "data";
};

bool HasLine(const std::string &output, const std::string &text) { return output.find(text) != std::string::npos; }

// The first line of `output` that holds `text`, or "".
std::string LineWith(const std::string &output, const std::string &text) {
    auto at = output.find(text);
    if (at == std::string::npos) return "";
    auto start = output.rfind('\n', at);
    start = start == std::string::npos ? 0 : start + 1;
    return output.substr(start, output.find('\n', at) - start);
}

// Waits (at most 30 s) until a temporary file of `name` with some bytes in it is in `folder`.
bool WaitForPartialFile(const fs::path &folder, const std::string &name) {
    const auto end = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        for (const auto &entry : fs::directory_iterator(folder, ec))
            if (entry.path().filename().string().starts_with(name + ".part") && entry.file_size(ec) > 0) return true;
        ::poll(nullptr, 0, 5);
    }
    return false;
}

TEST_F(ZemraBootE2ETest, AFirstBootHoldsExactlyTheListedFiles) {
    StartNginx(false);
    std::string output;
    EXPECT_EQ(Boot(_data, output), 0) << output;
    EXPECT_TRUE(HasLine(output, "launched; ran 120 frames of the game\n")) << output;
    EXPECT_TRUE(HasLine(output, test::TheGame().launchLine)) << output;
    EXPECT_THAT(_game.CheckPersistent(_data), IsEmpty());
    // The file the package lacks came from nginx, whole.
    bool large = false;
    for (const auto &access : _nginx.AccessesSince(0))
        large =
            large || (access.path == _game.HotPath() + LargeFile && access.status == 200 && access.bytes == LargeBytes);
    EXPECT_TRUE(large);
}

TEST_F(ZemraBootE2ETest, AHotUpdateDownloadsOnlyWhatChanged) {
    StartNginx(false);
    std::string output;
    ASSERT_EQ(Boot(_data, output), 0) << output;
    EXPECT_FALSE(HasLine(output, test::TheGame().configLine)) << output;
    const auto listedBefore = _game.Listed();
    const auto bundlesBefore = _game.Bundles();

    _game.ChangeForHotUpdate("e2e2");
    ASSERT_EQ(_game.Publish(false), "");
    const std::string hot = _game.HotPath();
    ASSERT_EQ(hot, "/" + _game.Project().At("version").AsString() + "/e2e2/");
    const std::string version = "/" + _game.Project().At("version").AsString() + "/";
    // What a device must fetch: the version files, then the changed listed files and bundles.
    std::multiset<std::string> expected = {"/ForServer/appversion.json", version + "debugList.config",
                                           version + "ver.config", hot + "updateList.json",
                                           hot + "updateList.json.sig"};
    std::set<std::string> changedListed, changedBundles;
    for (const auto &[name, hash] : _game.Listed())
        if (!listedBefore.contains(name) || listedBefore.at(name) != hash) changedListed.insert(name);
    for (const auto &[name, hash] : _game.Bundles())
        if (!bundlesBefore.contains(name) || bundlesBefore.at(name) != hash) changedBundles.insert(name);
    // The publisher changed one code file (and the catalog, which names the new bundles), the
    // Launch scene's bundle and the config table's bundle: nothing else.
    ASSERT_EQ(changedListed,
              (std::set<std::string>{"core.bytes", "addressable/catalog.json", "addressable/catalog.hash"}));
    ASSERT_EQ(changedBundles,
              (std::set<std::string>{_game.BundleOf("Launch"), _game.BundleOf(test::TheGame().configKey)}));
    for (const auto &name : changedListed) expected.insert(hot + name);
    for (const auto &name : changedBundles) expected.insert(hot + "addressable/" + name);

    const size_t mark = _nginx.AccessLogMark();
    ASSERT_EQ(Boot(_data, output), 0) << output;
    std::multiset<std::string> requested;
    for (const auto &access : _nginx.AccessesSince(mark)) requested.insert(access.path);
    EXPECT_EQ(requested, expected);
    EXPECT_TRUE(HasLine(output, test::TheGame().configLine)) << output;
    EXPECT_TRUE(HasLine(output, "e2e-patch: the hot update's code runs in Launch")) << output;
    // The bundle cache may keep the earlier versions of the changed bundles beside the live ones.
    EXPECT_THAT(_game.CheckPersistent(_data, true), IsEmpty());
    for (const auto &name : changedBundles)
        EXPECT_TRUE(fs::exists(_data / "BundleCache" / name / _game.Bundles().at(name))) << name;
}

TEST_F(ZemraBootE2ETest, NginxStoppedInADownloadThenBackCompletesOnRetry) {
    StartNginx(true);
    // Real frames, so the retry waits its second while nginx comes back.
    auto boot = StartBoot(_data, {"--retries", "10"});
    ASSERT_TRUE(boot);
    ASSERT_TRUE(boot->WaitForLine(std::string("存在更新 ") + LargeFile, 60s)) << boot->Output();
    // The line comes as the download is asked for; nginx stops once bytes of it are on disk, so the
    // transfer is cut, not refused.
    ASSERT_TRUE(WaitForPartialFile(_data, LargeFile)) << boot->Output();
    _nginx.Stop();
    ASSERT_TRUE(boot->WaitForLine("-- retry? yes (--yes)", 60s)) << boot->Output();
    for (const auto &entry : fs::directory_iterator(_data))
        EXPECT_EQ(entry.path().filename().string().find(LargeFile), std::string::npos)
            << "partial file left: " << entry.path();

    std::string error;
    ASSERT_TRUE(_nginx.Start(&error)) << error;
    EXPECT_EQ(boot->Wait(), 0) << boot->Output();
    // The failure names the download that was cut.
    EXPECT_THAT(LineWith(boot->Output(), "error: Initialize Failed with error "), testing::HasSubstr(LargeFile))
        << boot->Output();
    EXPECT_TRUE(HasLine(boot->Output(), test::TheGame().launchLine)) << boot->Output();
    EXPECT_THAT(_game.CheckPersistent(_data), IsEmpty());
}

TEST_F(ZemraBootE2ETest, KilledAtAnyPointOfAFirstBootTheNextBootCompletes) {
    StartNginx(true);
    const std::string points[] = {
        "获取到更新列表 ",                    // the list arrived, nothing copied yet
        "包内获取到 core.bytes",              // copying from the package
        std::string("存在更新 ") + LargeFile, // a download under way
        "加载dll ",                           // loading the code
        "AssetManager 初始化完成",            // the catalogs read
        "launched the game's Launch scene",   // the game loading its bundles
    };
    for (const auto &point : points) {
        SCOPED_TRACE(point);
        const fs::path data = _root / ("data-" + std::to_string(&point - points));
        auto boot = StartBoot(data);
        ASSERT_TRUE(boot);
        ASSERT_TRUE(boot->WaitForLine(point, 60s)) << boot->Output();
        // In the download, the kill waits until part of the file is on disk.
        if (point.ends_with(LargeFile)) {
            EXPECT_TRUE(WaitForPartialFile(data, LargeFile));
        }
        boot->Signal(SIGKILL);
        EXPECT_EQ(boot->Wait(), -1);

        std::string output;
        EXPECT_EQ(Boot(data, output), 0) << output;
        EXPECT_TRUE(HasLine(output, test::TheGame().launchLine)) << output;
        EXPECT_THAT(_game.CheckPersistent(data), IsEmpty());
    }
}

// The launcher's own loopback server can serve a tree published elsewhere (what the benchmarks
// compare with nginx), and the run ends with its frame times.
TEST_F(ZemraBootE2ETest, ServesAPublishedTreeItselfAndPrintsFrameTimes) {
    std::vector<std::string> argv = _game.BootCommand(_data);
    argv.insert(argv.end(), {"--serve", _game.Cdn().string(), "--yes", "--uncapped", "--frames", "5", "--frame-stats"});
    auto boot = test::ChildProcess::Start(argv, nullptr);
    ASSERT_TRUE(boot);
    EXPECT_EQ(boot->Wait(), 0) << boot->Output();
    EXPECT_TRUE(HasLine(boot->Output(), test::TheGame().launchLine)) << boot->Output();
    EXPECT_THAT(_game.CheckPersistent(_data), IsEmpty());
    EXPECT_THAT(
        LineWith(boot->Output(), "frame times: "),
        testing::MatchesRegex("frame times: boot [0-9]+ frames, median [0-9.]+ ms, longest [0-9.]+ ms \\(frame "
                              "[0-9]+\\); files arriving [1-9][0-9]* frames, .*; catalog scan [0-9.]+ ms; game 5 "
                              "frames, .*"))
        << boot->Output();

    for (const std::string arguments : {"--serve /tmp", "--serve /tmp --package /tmp --cdn http://x/"}) {
        auto run = test::RunProgram("zemra-boot", arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_TRUE(HasLine(run.output, "--serve needs --package and excludes --cdn")) << run.output;
    }
}

} // namespace
} // namespace zemra
