/*
 * These tests cover the store version gate, which decides from a list of per-channel entries
 * whether the installed app must stop, may skip an update or simply runs. The first group calls
 * the decision and the list parser directly, and the second runs the whole routine against a
 * loopback server, including retries and bad files. List, verdict and store address are static
 * members of HotUpdateCheckVersion, so a helper or test that compares them sets them back first.
 * Channel 32 is the one the gate looks up.
 */
#include "zemra/boot/hot_update_check_version.h"

#include "support/app_folders.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Collects what one check leaves behind: the static verdict and address, and which callback ran
// with which address.
struct Outcome {
    VersionCheckType verdict;
    std::string called; // "stop", "skip", "run" or ""
    std::string url;
};

// Runs one check from a known state. The static verdict and address are cleared first, so a value
// left by an earlier call cannot pass for the result of this one.
Outcome Check(std::optional<std::vector<AppVersionItem>> list, const std::string &installed) {
    HotUpdateCheckVersion::appVersionList = std::move(list);
    HotUpdateCheckVersion::VersionCheck = VersionCheckType::None;
    HotUpdateCheckVersion::appVersionItemUrl.clear();
    Outcome out{VersionCheckType::None, "", ""};
    LogCapture capture;
    HotUpdateCheckVersion::CheckOnlineAppVersion(
        installed, [&](const std::string &url) { out.called = "stop " + url; },
        [&](const std::string &url, std::function<void()> run) {
            out.called = "skip " + url;
            // The skip callback also receives the continuation that starts the game. It is only
            // tested for being set and not called, so `called` keeps the "skip" text.
            EXPECT_TRUE(static_cast<bool>(run));
        },
        [&] { out.called = "run"; });
    out.verdict = HotUpdateCheckVersion::VersionCheck;
    out.url = HotUpdateCheckVersion::appVersionItemUrl;
    return out;
}

AppVersionItem Item(int channel, const char *ver, const char *max, const char *url) {
    return {channel, ver, max, url, ""};
}

// Two different comparisons are at work. The blocked list is matched as whole text, so 1.2.0 does
// not match 1.2, while Max_ver is compared part by part as numbers, where 1.2 equals 1.2.0 and
// 1.2.9 is below 1.3. Blocking comes first: 1.2.1 is both blocked and older than 1.3, and the
// verdict is StopVersion. When a channel occurs twice, the later entry is ignored even if it would
// block the version.
TEST(HotUpdateCheckVersionTest, StopsBlockedVersionsAndOffersNewerOnesOfThisChannel) {
    auto store = "https://store/app";
    struct Case {
        const char *what;
        std::vector<AppVersionItem> list;
        const char *installed;
        VersionCheckType verdict;
        std::string called;
    } cases[] = {
        {"blocked exactly",
         {Item(32, "1.2.0,1.2.1", "1.3", store)},
         "1.2.1",
         VersionCheckType::StopVersion,
         std::string("stop ") + store},
        // Whole versions only: a blocked 1.2.0 does not block 1.2 (which is told of the newer one).
        {"part of a blocked version",
         {Item(32, "1.2.0,1.2.1", "1.3", store)},
         "1.2",
         VersionCheckType::SkpVersion,
         std::string("skip ") + store},
        {"blocked 1.0.1 keeps 0.1", {Item(32, "1.0.1", "0.1", store)}, "0.1", VersionCheckType::Run, "run"},
        {"blocked 1.0.1 keeps 1", {Item(32, "1.0.1", "1", store)}, "1", VersionCheckType::Run, "run"},
        {"list with spaces and semicolons",
         {Item(32, "1.0.1; 1.0.2 1.0.3", "2", store)},
         "1.0.2",
         VersionCheckType::StopVersion,
         std::string("stop ") + store},
        {"suffixed versions are whole", {Item(32, "1.2-beta+7", "1.2", store)}, "1.2", VersionCheckType::Run, "run"},
        {"newer exists",
         {Item(32, "0.9", "1.3", store)},
         "1.2.9",
         VersionCheckType::SkpVersion,
         std::string("skip ") + store},
        {"same version", {Item(32, "0.9", "1.2.9", store)}, "1.2.9", VersionCheckType::Run, "run"},
        {"shorter equal", {Item(32, "0.9", "1.2", store)}, "1.2.0", VersionCheckType::Run, "run"},
        {"installed newer", {Item(32, "0.9", "1.1", store)}, "1.2", VersionCheckType::Run, "run"},
        {"other channels only",
         {Item(1, "1.2", "9", store), Item(2, "1.2", "9", store)},
         "1.2",
         VersionCheckType::Run,
         "run"},
        {"first entry of the channel wins",
         {Item(1, "x", "9", "a"), Item(32, "0.1", "1.0", "b"), Item(32, "1.2", "9", "c")},
         "1.2",
         VersionCheckType::Run,
         "run"},
        {"empty list", {}, "1.2", VersionCheckType::Run, "run"},
    };
    for (const auto &c : cases) {
        auto out = Check(c.list, c.installed);
        // Verdict and callback are checked separately, since the gate reports its decision both
        // ways and they must agree.
        EXPECT_EQ(out.verdict, c.verdict) << c.what;
        EXPECT_EQ(out.called, c.called) << c.what;
    }
}

// Of the eight elements, four survive. Numbers and booleans are taken as text (1.5 becomes "1.5",
// true becomes "true"), a numeric string is accepted as channel, a missing channel becomes 0 and a
// null text becomes empty. A string element, a channel of "abc" or 4.5, and an object as `ver`
// each cost the whole entry but not its neighbours.
TEST(HotUpdateCheckVersionTest, ParseListKeepsEveryReadableEntryInOrder) {
    LogCapture capture;
    auto list = HotUpdateCheckVersion::ParseList(R"([
        {"channel": 1, "ver": "1.0", "Max_ver": "2", "url": "a", "msg": "m"},
        "not an entry",
        {"channel": "32", "ver": 1.5, "Max_ver": 2, "url": "b"},
        {"ver": "x"},
        {"channel": "abc", "ver": "y"},
        {"channel": 32, "ver": {"nested": 1}},
        {"channel": 4.5},
        {"channel": 33, "ver": null, "msg": true}
    ])");
    ASSERT_TRUE(list);
    // The asserts must come before the indexing below, which would be undefined on a missing or
    // shorter list.
    ASSERT_EQ(list->size(), 4u);
    auto fields = [](const AppVersionItem &i) {
        return std::to_string(i.channel) + "|" + i.ver + "|" + i.Max_ver + "|" + i.url + "|" + i.msg;
    };
    EXPECT_EQ(fields((*list)[0]), "1|1.0|2|a|m");
    EXPECT_EQ(fields((*list)[1]), "32|1.5|2|b|");
    EXPECT_EQ(fields((*list)[2]), "0|x|||");
    EXPECT_EQ(fields((*list)[3]), "33||||true");
    // The warnings number the entries from zero by their place in the file, so skipped entries
    // still count.
    EXPECT_EQ(capture.Messages(LogLevel::Warning),
              (std::vector<std::string>{"app version list entry 1 is not an AppVersionItem; skipped",
                                        "app version list entry 4 is not an AppVersionItem; skipped",
                                        "app version list entry 5 is not an AppVersionItem; skipped",
                                        "app version list entry 6 is not an AppVersionItem; skipped"}));
}

TEST(HotUpdateCheckVersionTest, StoreAddressIsKeptForStopAndSkip) {
    EXPECT_EQ(Check(std::vector{Item(32, "1.0", "1.0", "s1")}, "1.0").url, "s1");
    EXPECT_EQ(Check(std::vector{Item(32, "0.1", "2.0", "s2")}, "1.0").url, "s2");
    // Version 1.0 is neither blocked nor older than 1.0, so the verdict is Run and no store
    // address is left over.
    EXPECT_EQ(Check(std::vector{Item(32, "0.1", "1.0", "s3")}, "1.0").url, "");
}

TEST(HotUpdateCheckVersionTest, MissingListRunsWithWarning) {
    LogCapture capture;
    // The callbacks may be null: the verdict is still stored, and callers can read it from there.
    HotUpdateCheckVersion::CheckOnlineAppVersion("1.0", nullptr, nullptr, nullptr);
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::Run);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "no entry for channel 32"));
}

// 1.0 is not in the blocked text "0.5", so the check goes on to Max_ver and both comparisons leave
// a line, in that order.
TEST(HotUpdateCheckVersionTest, LogsTheComparedTexts) {
    HotUpdateCheckVersion::appVersionList = std::vector{Item(32, "0.5", "0.9", "u")};
    LogCapture capture;
    HotUpdateCheckVersion::CheckOnlineAppVersion("1.0", nullptr, nullptr, nullptr);
    EXPECT_EQ(capture.Messages(LogLevel::Info),
              (std::vector<std::string>{"app Version Item .ver  =0.5  Application.version = 1.0",
                                        "app Version Item .Max_ver  =0.9  Application.version = 1.0"}));
}

} // namespace
} // namespace zemra

namespace zemra {
namespace {

// Runs the real fetch routine with the loopback server as CDN. The asset sets only OnlineCDN;
// IsDev stays at its default of false, so that is the address the routine uses.
class InitAppVersionConfigTest : public testing::Test {
public:
    void SetUp() override {
        Resources::SetFolder(_folders.StreamingAssets() + "/resources");
        // The config is loaded once and then kept, so the asset has to be in place before the
        // routine first asks for the CDN address.
        test::WriteFile(_folders.StreamingAssets() + "/resources/GameConstConfig.asset",
                        R"({"class": "GameConstConfig", "fields": {"OnlineCDN": ")" + _server.Url("/") + R"("}})");
        Application::SetVersion("1.2.9");
    }
    void RunGate() {
        auto routine = HotUpdateCheckVersion::InitAppVersionConfig();
        ASSERT_TRUE(test::StepUntil([&] { return routine.IsCompleted(); }, 30, 0.1f));
    }
    test::AppFolders _folders;
    test::LoopbackServer _server;
    LogCapture _log;
};

// The entry for channel 1 is passed over although its Max_ver is 9. The entry for 32 does not
// block 1.2.9 but names 1.3, which gives SkpVersion. The stored list still holds both entries.
TEST_F(InitAppVersionConfigTest, FetchedListGivesTheVerdict) {
    _server.Route("/ForServer/appversion.json",
                  test::ServedResponse::Body(R"([{"channel": 1, "ver": "", "Max_ver": "9", "url": "a", "msg": ""},
                                                 {"channel": 32, "ver": "1.0.0", "Max_ver": "1.3", "url": "store", "msg": "m"}])"));
    RunGate();
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::SkpVersion);
    EXPECT_EQ(HotUpdateCheckVersion::appVersionItemUrl, "store");
    ASSERT_TRUE(HotUpdateCheckVersion::appVersionList);
    EXPECT_EQ(HotUpdateCheckVersion::appVersionList->size(), 2u);
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "读取远程配置文件:" + _server.Url("/") + "ForServer/appversion.json"));
    EXPECT_EQ(_server.RequestCount("/ForServer/appversion.json"), 1);
}

// Each of the three attempts logs one error, and the last carries the number 3. With no entry to
// go by, the gate then lets the game run, so an unreachable server does not lock players out.
TEST_F(InitAppVersionConfigTest, OutageRetriesThreeTimesThenRuns) {
    _server.Route("/ForServer/appversion.json", test::ServedResponse::Status(503));
    RunGate();
    EXPECT_EQ(_server.RequestCount("/ForServer/appversion.json"), 3);
    EXPECT_EQ(_log.Messages(LogLevel::Error).size(), 3u);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, " 进行重试 3 failed: "));
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::Run);
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "no entry for channel 32"));
}

// Lets the first attempt fail, swaps the route to a good list, and checks that the second request
// is sent only after the pause.
TEST_F(InitAppVersionConfigTest, ALaterAttemptRecoversOneSecondAfterAFailure) {
    const std::string path = "/ForServer/appversion.json";
    _server.Route(path, test::ServedResponse::Status(503));
    auto routine = HotUpdateCheckVersion::InitAppVersionConfig();
    // The first error line marks the moment of failure; the small step keeps the time taken below
    // close to it.
    ASSERT_TRUE(test::StepUntil([&] { return !_log.Messages(LogLevel::Error).empty(); }, 30, 0.05f));
    const double failedAt = Time::ScaledTime();
    _server.Route(path, test::ServedResponse::Body(R"([{"channel": 32, "ver": "", "Max_ver": "9", "url": "store"}])"));
    // 0.9 stops just short of the one-second pause, so the request count must still be 1 here.
    ASSERT_TRUE(test::StepUntil([&] { return Time::ScaledTime() >= failedAt + 0.9; }, 30, 0.05f));
    EXPECT_EQ(_server.RequestCount(path), 1); // still waiting out the second
    ASSERT_TRUE(test::StepUntil([&] { return routine.IsCompleted(); }, 30, 0.05f));
    EXPECT_EQ(_server.RequestCount(path), 2);
    // Success on the second attempt ends the retries, so the error count stays at one.
    EXPECT_EQ(_log.Messages(LogLevel::Error).size(), 1u);
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::SkpVersion);
    EXPECT_EQ(HotUpdateCheckVersion::appVersionItemUrl, "store");
}

// Covers an empty body, broken JSON, an object where an array is expected, and an array without a
// usable entry. In each case the list is present but empty, and an empty list gives Run.
TEST_F(InitAppVersionConfigTest, BadFilesCountAsEmpty) {
    for (const char *body : {"", "not json", R"({"channel": 32})", "[1, 2]"}) {
        SCOPED_TRACE(body);
        // The expected verdict is the same for each body, so without this a Run from the previous
        // one would hide a missing decision.
        HotUpdateCheckVersion::VersionCheck = VersionCheckType::None;
        _server.Route("/ForServer/appversion.json", test::ServedResponse::Body(body));
        RunGate();
        EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::Run);
        ASSERT_TRUE(HotUpdateCheckVersion::appVersionList);
        EXPECT_TRUE(HotUpdateCheckVersion::appVersionList->empty());
    }
}

} // namespace
} // namespace zemra
