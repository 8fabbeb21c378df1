#include "boot_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_limits.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

using test::PublishedFile;

class InitializeRequestTest : public test::BootCdnTest {};

// The first run fills an empty folder and the second one finds it filled. Files whose hash already
// matches must cost no request, while the version and the list are read again because they alone
// can tell whether something changed.
TEST_F(InitializeRequestTest, FreshStartDownloadsEveryFileThenARepeatFetchesOnlyTheVersionAndList) {
    Publish("v1", {{"a.txt", "alpha"}, {"sub/b.bin", std::string(300000, 'b')}, {"core.bytes", "code"}});
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(request->progress(), 1);
    EXPECT_EQ(PersistentFile("a.txt"), "alpha");
    EXPECT_EQ(PersistentFile("b.bin").size(), 300000u); // sub-folders are dropped
    auto *manager = HotUpdateManager::Instance();
    EXPECT_TRUE(manager->HasNewDownload);
    EXPECT_EQ(manager->HotUpdateVer, "v1");
    EXPECT_EQ(HotUpdateManager::Host, _server.Url("/") + "1.0/v1");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "获取热更版本 v1"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "存在更新 sub/b.bin"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "Initialize Success with "));

    // A second start of the process: nothing changed on the CDN.
    int before = _server.RequestCount();
    Restart();
    auto again = RunFirstStage();
    ASSERT_EQ(again->result(), Request::Result::Success) << again->error();
    // The flag describes the current start: the downloads of the first run must not leave it set.
    EXPECT_FALSE(HotUpdateManager::Instance()->HasNewDownload);
    EXPECT_EQ(_server.RequestCount(), before + 3); // debugList.config, ver.config, updateList.json
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 1);
}

TEST_F(InitializeRequestTest, PackageCopiesAreUsedAndNotDownloaded) {
    Publish("v1", {{"a.txt", "alpha"}, {"dir/b.txt", "beta"}});
    test::WriteFile(PackageFile("a.txt"), "alpha");        // shipped and current
    // The package copy is looked up under the full listed name, dir/b.txt, although the persistent
    // file is plain b.txt. Its bytes do not have the listed hash, so it is found but then replaced
    // by a download.
    test::WriteFile(PackageFile("dir/b.txt"), "old beta"); // shipped but outdated
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 0);
    EXPECT_EQ(_server.RequestCount("/1.0/v1/dir/b.txt"), 1);
    EXPECT_EQ(PersistentFile("a.txt"), "alpha");
    EXPECT_EQ(PersistentFile("b.txt"), "beta");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "包内获取到 a.txt"));
    // One downloaded file, here b.txt, is enough to set the flag even though a.txt came from the
    // package.
    EXPECT_TRUE(HotUpdateManager::Instance()->HasNewDownload);
}

// One row of the failure table. arrange runs after a good version has been published and spoils
// it; expected is called after the stage has ended, because the text depends on the server address
// and the folder of that run.
struct FailureCase {
    // Becomes part of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    std::function<void(test::BootCdnTest &, test::LoopbackServer &)> arrange;
    // A part of the error text, given the CDN's base address and the persistent folder.
    std::function<std::string(const std::string &cdn, const std::string &persistent)> expected;
    // The stage failed at b.txt, after a.txt was in place.
    bool keepsFirstFile = false;
};

class InitializeRequestFailureTest : public test::BootCdnTest, public testing::WithParamInterface<FailureCase> {
public:
    // Replaces the list that Publish wrote. The rows receive a reference to the base fixture, and
    // the cast is valid only because they run inside tests of this class; another BootCdnTest
    // passed here would be undefined behaviour.
    static void WriteList(test::BootCdnTest &t, const std::string &json) {
        test::WriteFile(static_cast<InitializeRequestFailureTest &>(t).VersionDir("v1") / "updateList.json", json);
    }
};

TEST_P(InitializeRequestFailureTest, EndsTheStageWithItsMessageAndLeavesNoPartialFile) {
    // Both entries start out correct with matching hashes, so the failure comes from what the row
    // changes. a.txt stands first in the list, which lets a row tell a failure at b.txt from one
    // before the downloads.
    Publish("v1", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    GetParam().arrange(*this, _server);
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Failed);
    // The expected text may be a fragment, since many messages carry a transport reason that the
    // rows leave open.
    EXPECT_NE(request->error().find(GetParam().expected(_server.Url("/"), _folders.Persistent())), std::string::npos)
        << request->error();
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "Initialize Failed with error "));
    // Nothing half-written and no failed file kept: the folder holds exactly the good files.
    std::vector<std::string> expected;
    // When the list or version is refused, nothing may have been written, so the expected folder
    // is empty. A failure at b.txt leaves a.txt in place, and in both cases a temporary file would
    // show up as an extra name.
    if (GetParam().keepsFirstFile) expected.push_back("a.txt");
    EXPECT_EQ(PersistentFiles(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InitializeRequestFailureTest,
    testing::Values(
        FailureCase{"MissingFile", [](auto &t, auto &) { std::filesystem::remove(t.VersionDir("v1") / "b.txt"); },
                    [](auto &cdn, auto &) { return "(" + cdn + "1.0/v1/b.txt)"; }, true},
        FailureCase{"WrongBytes", [](auto &t, auto &) { test::WriteFile(t.VersionDir("v1") / "b.txt", "tampered"); },
                    [](auto &, auto &persistent) {
                        return "hash error :local " + persistent + "/b.txt " + Md5::Hex("tampered") + " != remote " +
                               Md5::Hex("beta");
                    },
                    true},
        FailureCase{
            "CutBody",
            [](auto &, auto &server) { server.Route("/1.0/v1/b.txt", test::ServedResponse::Body("beta").CutAfter(2)); },
            [](auto &cdn, auto &) { return "(" + cdn + "1.0/v1/b.txt)"; }, true},
        FailureCase{"ServerError",
                    [](auto &, auto &server) { server.Route("/1.0/v1/b.txt", test::ServedResponse::Status(500)); },
                    [](auto &cdn, auto &) { return "(" + cdn + "1.0/v1/b.txt)"; }, true},
        FailureCase{"NoVersionFile", [](auto &t, auto &) { std::filesystem::remove(t._cdn / "1.0" / "ver.config"); },
                    [](auto &cdn, auto &) { return "(" + cdn + "1.0/ver.config)"; }},
        FailureCase{"NoUpdateList",
                    [](auto &t, auto &) { std::filesystem::remove(t.VersionDir("v1") / "updateList.json"); },
                    [](auto &cdn, auto &) { return "(" + cdn + "1.0/v1/updateList.json)"; }},
        FailureCase{
            "TruncatedList",
            [](auto &t, auto &) { InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "a.t)"); },
            [](auto &cdn, auto &) { return "(" + cdn + "1.0/v1/updateList.json)"; }},
        FailureCase{"ListWithoutArray", [](auto &t, auto &) { InitializeRequestFailureTest::WriteList(t, "{}"); },
                    [](auto &cdn, auto &) {
                        return "updateList.json has no \"list\" array(" + cdn + "1.0/v1/updateList.json)";
                    }},
        FailureCase{"NameClimbsOut",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt"}, {"fileName": "x/../../evil"}]})");
                    },
                    [](auto &, auto &) { return std::string("Unsafe file name 'x/../../evil'"); }},
        FailureCase{"AbsoluteName",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "/etc/passwd"}]})");
                    },
                    [](auto &, auto &) { return std::string("Unsafe file name '/etc/passwd'"); }},
        FailureCase{
            "EmptyName",
            [](auto &t, auto &) { InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": ""}]})"); },
            [](auto &, auto &) { return std::string("Unsafe file name ''"); }},
        FailureCase{
            "NameOfAFolder",
            [](auto &t, auto &) { InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "sub/"}]})"); },
            [](auto &, auto &) { return std::string("'sub/' names no file"); }},
        FailureCase{"BlankVersion", [](auto &t, auto &) { test::WriteFile(t._cdn / "1.0" / "ver.config", " \r\n"); },
                    [](auto &cdn, auto &) { return "ver.config is empty or invalid (" + cdn + "1.0/ver.config)"; }},
        FailureCase{"VersionNamingAnotherFolder",
                    [](auto &t, auto &) { test::WriteFile(t._cdn / "1.0" / "ver.config", "v1/../v0"); },
                    [](auto &cdn, auto &) { return "ver.config is empty or invalid (" + cdn + "1.0/ver.config)"; }},
        FailureCase{"EmptyHash",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("alpha") +
                                   R"("}, {"fileName": "b.txt", "hash": ""}]})");
                    },
                    [](auto &, auto &) { return std::string("updateList.json entry 1: hash '' is not 32 hex digits"); }},
        FailureCase{"PaddedHash",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt", "hash": " )" + Md5::Hex("alpha") + R"("}]})");
                    },
                    [](auto &, auto &) { return std::string("updateList.json entry 0: hash ' "); }},
        FailureCase{"NameOnThePreferencesFile",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "cfg/prefs.json"}]})");
                    },
                    [](auto &, auto &) {
                        return std::string("updateList.json entry 0: 'cfg/prefs.json' would replace prefs.json, "
                                           "which the runtime keeps for itself");
                    }},
        FailureCase{"NameOnADownloadTemporary",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "a.txt.part-Ab12cD"}]})");
                    },
                    [](auto &, auto &) { return std::string("'a.txt.part-Ab12cD' would replace"); }},
        FailureCase{"NameWithALineBreak",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "a\nInitialize Success"}]})");
                    },
                    [](auto &, auto &) {
                        return std::string("updateList.json entry 0: the name holds a control character");
                    }},
        FailureCase{"SizeThatIsNotACount",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(t, R"({"list": [{"fileName": "a.txt", "size": -1}]})");
                    },
                    [](auto &, auto &) { return std::string("updateList.json entry 0: \"size\" is not a byte count"); }},
        FailureCase{"FileLargerThanListed",
                    [](auto &t, auto &) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("alpha") +
                                   R"(", "size": 5}, {"fileName": "b.txt", "hash": ")" + Md5::Hex("beta") +
                                   R"(", "size": 3}]})");
                    },
                    [](auto &cdn, auto &) { return cdn + "1.0/v1/b.txt: body larger than 3 bytes"; }, true},
        // Listed as empty: no body at all may come, not one without bounds.
        FailureCase{"BodyOfAFileListedEmpty",
                    [](auto &t, auto &server) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("alpha") +
                                   R"(", "size": 5}, {"fileName": "b.txt", "size": 0}]})");
                        server.Route("/1.0/v1/b.txt", test::ServedResponse::Endless(8192, 0.01));
                    },
                    [](auto &cdn, auto &) { return cdn + "1.0/v1/b.txt: body larger than"; }, true},
        FailureCase{"ByteOfAFileListedEmpty",
                    [](auto &t, auto &server) {
                        InitializeRequestFailureTest::WriteList(
                            t, R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("alpha") +
                                   R"(", "size": 5}, {"fileName": "b.txt", "size": 0}]})");
                        server.Route("/1.0/v1/b.txt", test::ServedResponse::Body("x"));
                    },
                    [](auto &cdn, auto &) { return cdn + "1.0/v1/b.txt: body larger than the listed 0 bytes"; },
                    true}),
    [](const testing::TestParamInfo<FailureCase> &info) { return std::string(info.param.name); });

TEST_F(InitializeRequestTest, AFileListedEmptyArrivesEmpty) {
    Publish("v1", {{"empty.txt", ""}});
    test::WriteFile(VersionDir("v1") / "updateList.json",
                    R"({"list": [{"fileName": "empty.txt", "hash": ")" + Md5::Hex("") + R"(", "size": 0}]})");
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(PersistentFiles(), std::vector<std::string>{"empty.txt"});
    EXPECT_EQ(PersistentFile("empty.txt"), "");
}

// The good entry stands before the bad one. If names were checked one by one during the downloads,
// a.txt would already have been requested when the second name was refused.
TEST_F(InitializeRequestTest, UnsafeNamesAreRefusedBeforeAnyFileIsTouched) {
    Publish("v1", {{"a.txt", "alpha"}});
    test::WriteFile(VersionDir("v1") / "updateList.json",
                    R"({"list": [{"fileName": "a.txt"}, {"fileName": "../outside.txt"}]})");
    auto request = RunFirstStage();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 0);
    EXPECT_TRUE(PersistentFiles().empty());
    // Looks at the very place ../outside.txt would reach, one level above the persistent folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(_folders.Persistent()).parent_path() / "outside.txt"));
}

TEST_F(InitializeRequestTest, AnInterruptedDownloadIsFetchedAgainOnRetry) {
    Publish("v1", {{"a.txt", "alpha"}, {"b.txt", std::string(100000, 'b')}});
    {
        // A second server over the same folder plays the first attempt, so the counters of _server
        // see the retry alone. It ends with this block, before the retry begins.
        test::LoopbackServer cutting;
        cutting.ServeFolder(_cdn.Path());
        // Sends 5000 of the 100000 bytes and then cuts the connection.
        cutting.Route("/1.0/v1/b.txt", test::ServedResponse::Body(std::string(100000, 'b')).CutAfter(5000));
        HotUpdateConstConfig::CDN = cutting.Url("/");
        auto failed = RunFirstStage();
        ASSERT_EQ(failed->result(), Request::Result::Failed);
        // The 5000 bytes received must not remain under the final name or a temporary one, while
        // the finished a.txt stays.
        EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{"a.txt"}));
    }
    // Without the reset InitializeAsync would hand back the failed request and nothing would be
    // tried again.
    InitializeRequest::Reset();
    HotUpdateConstConfig::CDN = _server.Url("/");
    auto retried = RunFirstStage();
    ASSERT_EQ(retried->result(), Request::Result::Success) << retried->error();
    EXPECT_EQ(PersistentFile("b.txt"), std::string(100000, 'b'));
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 0); // kept from the first attempt
}

TEST_F(InitializeRequestTest, AnEntryWithoutHashIsFetchedOnEveryStartAndNeverRejected) {
    // The empty third value publishes the entry without a hash, so the stage has nothing to
    // compare a local copy with.
    Publish("v1", {{"free.txt", "one", ""}});
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    // The list stays as it is and only the file changes. The second start still picks up the new
    // bytes, which shows that an entry without a hash is not taken as current just because a file
    // is there.
    test::WriteFile(VersionDir("v1") / "free.txt", "two");
    Restart();
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    EXPECT_EQ(PersistentFile("free.txt"), "two");
    EXPECT_EQ(_server.RequestCount("/1.0/v1/free.txt"), 2);
}

TEST_F(InitializeRequestTest, LogsEachStepAndReportsProgressAtTheListAndAfterTheCopies) {
    Publish("v1", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    test::WriteFile(PackageFile("a.txt"), "alpha");
    auto request = HotUpdateManager::Instance()->InitializeAsync(nullptr);
    // Begins with the value before the first step; later values are added when they differ from
    // the last one, so the vector holds the changes and not the number of steps.
    std::vector<float> progress{request->progress()};
    ASSERT_TRUE(test::StepUntil([&] {
        if (request->progress() != progress.back()) progress.push_back(request->progress());
        return request->CompletedFinished();
    }));
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    // The values compare exactly: 0.1 once the list is there, 0.5 after the package copies, 1 at
    // the end. A further report in between would make the vector longer and fail the test.
    EXPECT_EQ(progress, (std::vector<float>{0, 0.1f, 0.5f, 1}));
    const std::string cdn = _server.Url("/") + "1.0";
    std::string list = test::ReadFile(VersionDir("v1") / "updateList.json");
    auto info = _log.Messages(LogLevel::Info);
    ASSERT_FALSE(info.empty());
    // The end of this line varies, so it is checked by its beginning and taken off before the
    // exact comparison below.
    EXPECT_EQ(info.back().rfind("Initialize Success with ", 0), 0u) << info.back();
    info.pop_back();
    // Pins the whole order of the log. Both package lookups start before either result is
    // reported, and the results and comparisons then follow the list. a.txt comes from the package
    // and matches; b.txt is not there, so it alone is reported as an update.
    EXPECT_EQ(info, (std::vector<std::string>{"InitializeAsync", "RuntimeInitializeAsync",
                                              "预加载 " + cdn + "/debugList.config", "预加载 " + cdn + "/ver.config",
                                              "预加载 " + PackageFile("addressable/bundleList.json"), "获取热更版本 v1",
                                              "获取到更新列表 " + list, "预加载 " + PackageFile("a.txt"),
                                              "预加载 " + PackageFile("b.txt"), "包内获取到 a.txt", "包内不存在 b.txt",
                                              "比对 a.txt", "比对 b.txt", "存在更新 b.txt"}));
}

TEST_F(InitializeRequestTest, DebugVersionFallsBackToTheNormalOne) {
    // The last field is the number of requests for debugVer.config. A listed player costs one even
    // when the file is missing; a player who is not listed costs none, although the file exists.
    struct Case {
        const char *what;
        const char *debugList;
        bool debugVersionPublished;
        int debugVersionFetches;
    } cases[] = {
        {"listed, but no debugVer.config", "player-7", false, 1},
        {"a list that does not name the player", "someone\nelse", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Publish("v1", {{"a.txt", "normal"}});
        test::WriteFile(_cdn / "1.0" / "debugList.config", c.debugList);
        // Removed in each row, so the file exists only where the row asks for it.
        std::filesystem::remove(_cdn / "1.0" / "debugVer.config");
        if (c.debugVersionPublished) test::WriteFile(_cdn / "1.0" / "debugVer.config", "dbg");
        // The counter runs on over the rows, so each row checks its own increase.
        int before = _server.RequestCount("/1.0/debugVer.config");
        HotUpdateManager::Instance()->OpenId = "player-7";
        auto request = RunFirstStage();
        ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
        EXPECT_FALSE(HotUpdateManager::Instance()->DebugUpdate);
        EXPECT_EQ(HotUpdateManager::Instance()->HotUpdateVer, "v1");
        EXPECT_EQ(PersistentFile("a.txt"), "normal");
        EXPECT_EQ(_server.RequestCount("/1.0/debugVer.config") - before, c.debugVersionFetches);
    }
}

// Downloads overlap, so c and d may already be on their way when b fails. What the folder shows
// must still follow the list: effects stop at the failing entry, and later ones keep their old
// copies.
TEST_F(InitializeRequestTest, AFailureKeepsTheStaleCopiesOfLaterEntries) {
    Publish("v1", {{"a.txt", "alpha"}, {"b.txt", "beta"}, {"c.txt", "gamma"}, {"d.txt", "delta"}});
    // The four copies have the wrong hash, so each of them is due for replacement when the run
    // starts.
    for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        test::WriteFile(std::filesystem::path(_folders.Persistent()) / name, "stale");
    _server.Route("/1.0/v1/b.txt", test::ServedResponse::Status(500));
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Failed);
    // As one file at a time would leave it: a replaced, b removed at its turn, c and d untouched.
    EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{"a.txt", "c.txt", "d.txt"}));
    EXPECT_EQ(PersistentFile("a.txt"), "alpha");
    EXPECT_EQ(PersistentFile("c.txt"), "stale");
    EXPECT_EQ(PersistentFile("d.txt"), "stale");
}

TEST_F(InitializeRequestTest, ANameListedTwiceIsCopiedFromThePackageOnce) {
    // Both entries lead to the same persistent path, so a second copy would write to a file the
    // first one is using or has just finished.
    Publish("v1", {{"a.txt", "alpha"}, {"a.txt", "alpha"}});
    test::WriteFile(PackageFile("a.txt"), "alpha");
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    // Counts the messages that begin with the prefix; the comparison gives true or false, which
    // adds 1 or 0.
    auto count = [&](const std::string &prefix) {
        int n = 0;
        for (const auto &message : _log.Messages(LogLevel::Info)) n += message.rfind(prefix, 0) == 0;
        return n;
    };
    EXPECT_EQ(count("预加载 " + PackageFile("a.txt")), 1);
    EXPECT_EQ(count("包内获取到 a.txt"), 1);
    // The prefix carries no name, so this also catches the second entry being reported as absent
    // from the package.
    EXPECT_EQ(count("包内不存在 "), 0);
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 0);
}

TEST_F(InitializeRequestTest, WithoutAStreamingAssetsFolderNothingIsReadUnderTheRoot) {
    Publish("v1", {{"a.txt", "alpha"}});
    // With an empty folder, a path joined by a slash would become /addressable/bundleList.json and
    // point at the root of the disk. Reads are logged with their path, so the log shows whether it
    // was tried.
    Application::SetStreamingAssetsPath("");
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    for (const auto &message : _log.Messages(LogLevel::Info))
        EXPECT_EQ(message.find("bundleList.json"), std::string::npos) << message;
    // Doing without package copies is not a failure; the file then comes from the CDN.
    EXPECT_EQ(PersistentFile("a.txt"), "alpha");
}

// x/same.txt and y/same.txt both become same.txt, and their bytes differ. The outcome has to
// follow the list and not which of the two downloads ends first.
TEST_F(InitializeRequestTest, SameFileNameInTwoFoldersSharesOnePathAndTheLaterEntryWins) {
    Publish("v1", {{"x/same.txt", "first"}, {"y/same.txt", "second"}});
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(PersistentFile("same.txt"), "second");
}

TEST_F(InitializeRequestTest, ManyFilesDownloadInParallelAndAreReportedInListOrder) {
    std::vector<test::PublishedFile> files;
    // Sizes run from 2000 to 2029 and the letters start again at a with i = 26, so no two files
    // have the same bytes.
    for (int i = 0; i < 30; ++i)
        files.push_back({"f" + std::to_string(i) + ".bin", std::string(2000 + i, 'a' + i % 26)});
    Publish("v1", files);
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(PersistentFiles().size(), 30u);
    std::vector<std::string> order;
    // Cuts the name out of each update message, in the order the messages were logged.
    for (const auto &message : _log.Messages(LogLevel::Info))
        if (message.rfind("存在更新 ", 0) == 0) order.push_back(message.substr(std::string("存在更新 ").size()));
    // Has to be an ASSERT, because the loop below indexes order up to 29.
    ASSERT_EQ(order.size(), 30u);
    // Sorted by name, f10.bin would come before f2.bin, so counting upwards shows that the list
    // sets the order, whichever download finishes first.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(order[i], "f" + std::to_string(i) + ".bin");
}

TEST_F(InitializeRequestTest, ListedDebugPlayersGetTheDebugVersion) {
    Publish("v1", {{"a.txt", "normal"}});
    // The debug version is built by hand next to v1 and has its own list and hash. Its a.txt
    // differs from the normal one, so the bytes at the end tell which folder was used.
    test::WriteFile(VersionDir("dbg") / "a.txt", "debug");
    test::WriteFile(VersionDir("dbg") / "updateList.json",
                    R"({"list": [{"fileName": "a.txt", "hash": ")" + Md5::Hex("debug") + R"("}]})");
    test::WriteFile(_cdn / "1.0" / "debugVer.config", "dbg");
    // The matching line has blanks on both sides and a Windows line end, so it matches only after
    // trimming.
    test::WriteFile(_cdn / "1.0" / "debugList.config", "someone\r\n  player-7  \r\nother");
    HotUpdateManager::Instance()->OpenId = "player-7";
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_TRUE(HotUpdateManager::Instance()->DebugUpdate);
    EXPECT_EQ(HotUpdateManager::Instance()->HotUpdateVer, "dbg");
    EXPECT_EQ(PersistentFile("a.txt"), "debug");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "获取debug热更版本 dbg"));
}

TEST_F(InitializeRequestTest, MatchIdComparesTrimmedLinesWithTheCurrentOpenId) {
    auto *manager = HotUpdateManager::Instance();
    // A text matches when one of its lines, trimmed, equals the id as a whole: player-77 does not
    // match player-7. An absent text stands for no debug list at all, and neither it nor an empty
    // id matches.
    struct Case {
        std::optional<std::string> text;
        std::string openId;
        bool match;
    } cases[] = {
        {"a\nplayer-7\nb", "player-7", true},
        {" player-7 \r\n", "player-7", true},
        {"player-77", "player-7", false},
        {"player-7", "", false},
        {std::nullopt, "player-7", false},
        {"  \n ", "player-7", false},
        {"x\r\ny\r\nplayer-7", "player-7", true},
        {"\u00A0player-7\u3000\r\n", "player-7", true}, // Unicode white space is trimmed too
        {"\u2003player-7\u2028", "player-7", true},
        {"\u3000\u00A0", "player-7", false},
        {"\u00A0", "\u00A0", false}, // a blank id never matches
    };
    for (const auto &c : cases) {
        // The id is set on the manager as well as passed in, so the two agree in each row.
        manager->OpenId = c.openId;
        EXPECT_EQ(InitializeRequest::MatchId(c.text, c.openId), c.match)
            << c.text.value_or("<null>") << " / " << c.openId;
    }
}

// A second call while the first request is kept returns that same request and ignores its
// callback. A caller that needs a fresh run has to reset first.
TEST_F(InitializeRequestTest, OneRequestPerProcessUntilReset) {
    Publish("v1", {{"a.txt", "alpha"}});
    int calls = 0;
    auto first = HotUpdateManager::Instance()->InitializeAsync([&](Request &) { ++calls; });
    Run(first);
    EXPECT_EQ(calls, 1);
    // Adds 100 and not 1, so a wrongly registered second callback would show as 101 and could not
    // be taken for a repeat of the first.
    auto second = HotUpdateManager::Instance()->InitializeAsync([&](Request &) { calls += 100; });
    EXPECT_EQ(second, first);
    // The first run already logged its success line. With the log cleared, the wait below ends on
    // a new one, by which time the second callback would have had its chance to run.
    _log.Clear();
    ASSERT_TRUE(test::StepUntil([&] { return _log.Contains(LogLevel::Info, "Initialize Success with "); }));
    EXPECT_EQ(calls, 1); // the second callback is not registered
    HotUpdateManager::Instance()->InitializeReset();
    // first is still held here, so its address cannot be used again and the comparison does prove
    // a new request.
    EXPECT_NE(HotUpdateManager::Instance()->InitializeAsync(nullptr), first);
}

TEST_F(InitializeRequestTest, AStalledTransferFailsTheStage) {
    Publish("v1", {{"a.txt", "alpha"}});
    // The server holds the body back for 5 seconds, well beyond the 1 second allowed without
    // progress, so the transfer is ended before it could succeed.
    HotUpdateLimits::StallSeconds = 1;
    _server.Route("/1.0/v1/a.txt", test::ServedResponse::Body("alpha").Delay(5));
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Failed);
    EXPECT_NE(request->error().find("(" + _server.Url("/1.0/v1/a.txt") + ")"), std::string::npos) << request->error();
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(_folders.Persistent()) / "a.txt"));
}

} // namespace
} // namespace zemra

namespace zemra {
namespace {

TEST_F(InitializeRequestTest, AFileFailingItsHashEveryTimeFailsEveryAttemptAndIsNeverKept) {
    Publish("v1", {{"a.txt", "alpha"}, {"b.txt", "beta"}});
    // Publish has already listed the hash of beta, so the bytes served now can never match it.
    test::WriteFile(VersionDir("v1") / "b.txt", "corrupt on the CDN");
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Drops the failed request of the previous pass; the second attempt would otherwise get
        // its old result back.
        InitializeRequest::Reset();
        auto request = RunFirstStage();
        EXPECT_EQ(request->result(), Request::Result::Failed);
        EXPECT_NE(request->error().find("hash error :local "), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(_folders.Persistent()) / "b.txt"));
    }
    // One request per attempt: a hash mismatch is not retried within a run, and the rejected file
    // is fetched afresh by the next.
    EXPECT_EQ(_server.RequestCount("/1.0/v1/b.txt"), 2);
}

TEST_F(InitializeRequestTest, ACdnThatIsDownFailsWithTheAddress) {
    Publish("v1", {{"a.txt", "alpha"}});
    // Taken while the server is still running, because the message has to name the address that
    // was in use.
    std::string url = _server.Url("/1.0/ver.config");
    _server.Stop();
    auto request = RunFirstStage();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    // debugList.config is requested first and is just as unreachable, but the stage can do without
    // it. The error therefore names ver.config, the first file it cannot do without.
    EXPECT_NE(request->error().find("(" + url + ")"), std::string::npos) << request->error();
}

} // namespace
} // namespace zemra
