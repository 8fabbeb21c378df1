// The first stage against a CDN that is hostile or run carelessly: bodies that never end, texts
// written by editors, names and hashes that would mislead, leftovers of killed runs, signed lists.
#include "boot_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_limits.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/ed25519.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace zemra {
namespace {

using test::PublishedFile;
using test::ServedResponse;

// The helpers are public because the case lambdas of the signature test call Sign through a plain
// fixture reference, which gives no access to protected members.
class InitializeRequestHostileCdnTest : public test::BootCdnTest {
public:
    std::string Upper(std::string text) {
        // The lambda takes unsigned char because std::toupper is undefined for negative values,
        // which a plain char can hold.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
        return text;
    }
    // Signs the published list of `version` as the publisher does.
    void Sign(const std::string &version, const std::string &privatePem) {
        // Reads the list from disk, so it must run after Publish has written it; a later change to
        // the list leaves a signature that no longer fits. SignedListText puts the version into
        // the signed text, which ties a signature to one version folder.
        std::string list = test::ReadFile(VersionDir(version) / "updateList.json");
        test::WriteFile(VersionDir(version) / "updateList.json.sig",
                        Ed25519::Sign(privatePem, InitializeRequest::SignedListText(version, list)) + "\n");
    }
};

TEST_F(InitializeRequestHostileCdnTest, VersionTextsAsEditorsWriteThemStillWork) {
    Publish("v1", {{"a.txt", "alpha"}});
    // The texts cover a line feed, a Windows line end, surrounding blanks with a tab, and a UTF-8
    // byte order mark. Each has to come out as plain v1, and a byte left over would show up in
    // Host below.
    for (std::string text : {"v1\n", "v1\r\n", "  v1 \t", "\xEF\xBB\xBFv1\n"}) {
        test::WriteFile(_cdn / "1.0" / "ver.config", text);
        Restart();
        auto request = RunFirstStage();
        ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
        EXPECT_EQ(HotUpdateManager::Host, _server.Url("/") + "1.0/v1");
        EXPECT_EQ(HotUpdateManager::Instance()->HotUpdateVer, "v1");
    }
    // A debug version that is not one falls back to the normal version.
    test::WriteFile(_cdn / "1.0" / "debugList.config", "tester\n");
    // ver.config still holds the last text of the loop, so v1 is what the stage falls back to. The
    // value ../v0 would name a folder outside the version's own place and is refused like an empty
    // one.
    test::WriteFile(_cdn / "1.0" / "debugVer.config", "../v0\n");
    Restart();
    // The id has to match the line in debugList.config, otherwise debugVer.config would not be
    // consulted and the warning below could not appear.
    HotUpdateManager::Instance()->OpenId = "tester";
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_FALSE(HotUpdateManager::Instance()->DebugUpdate);
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "debugVer.config is empty or invalid"));
}

TEST_F(InitializeRequestHostileCdnTest, NamesAreEncodedPerSegmentAndHashesCompareWithoutCase) {
    std::vector<PublishedFile> files = {{"my file.txt", "spaced"}, {"dir#1/a?b.txt", "marked"}, {"plain.txt", "p"}};
    // The list carries the correct hash in capitals, so a comparison that minds case would treat
    // plain.txt as outdated on each start.
    files[2].listedHash = Upper(Md5::Hex("p"));
    Publish("v1", files);
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(PersistentFile("my file.txt"), "spaced");
    // The folder dir#1 is dropped locally, while the question mark stays part of the file name.
    EXPECT_EQ(PersistentFile("a?b.txt"), "marked");
    // A raw # would start a fragment and a raw ? a query, so a count under the full name shows
    // that both characters reached the server as part of the path.
    EXPECT_EQ(_server.RequestCount("/1.0/v1/dir#1/a?b.txt"), 1);
    // Upper-case hex is the same hash: nothing is fetched again on the next start.
    Restart();
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    EXPECT_EQ(_server.RequestCount("/1.0/v1/plain.txt"), 1);
}

TEST_F(InitializeRequestHostileCdnTest, LeftoverTemporariesOfAKilledRunAreRemoved) {
    Publish("v1", {{"a.txt", "alpha"}});
    const std::filesystem::path data = _folders.Persistent();
    std::filesystem::create_directories(data);
    // Both names end in .part- followed by six characters, the form that is swept away. In
    // notes.part-1 a single character follows, so that file has to survive.
    for (const char *name : {"a.txt.part-X1y2Z3", "big.bin.part-000000"}) test::WriteFile(data / name, "partial");
    test::WriteFile(data / "notes.part-1", "kept: not our pattern");
    test::WriteFile(data / "prefs.json", "{}");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    EXPECT_EQ(PersistentFiles(), (std::vector<std::string>{"a.txt", "notes.part-1", "prefs.json"}));
}

TEST_F(InitializeRequestHostileCdnTest, ALinkAtAListedNameIsNeverUpToDate) {
    test::TempDir outside;
    // Since the target has the listed bytes, a hash taken through the link would match and skip
    // the download. The single request below shows that the link itself is what disqualifies the
    // entry.
    test::WriteFile(outside / "secret.txt", "alpha"); // the right bytes, outside the data folder
    Publish("v1", {{"a.txt", "alpha"}});
    std::filesystem::create_directories(_folders.Persistent());
    std::filesystem::create_symlink(outside / "secret.txt", std::filesystem::path(_folders.Persistent()) / "a.txt");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 1);
    EXPECT_FALSE(std::filesystem::is_symlink(std::filesystem::path(_folders.Persistent()) / "a.txt"));
    // Putting the download in place must replace the link and neither remove nor empty the file it
    // pointed to.
    EXPECT_EQ(test::ReadFile(outside / "secret.txt"), "alpha");
}

TEST_F(InitializeRequestHostileCdnTest, PackageCopiesRunEightAtATimeAndSayWhyOneFailed) {
    std::vector<PublishedFile> files;
    for (int i = 0; i < 30; ++i) {
        files.emplace_back("f" + std::to_string(i) + ".txt", "content " + std::to_string(i));
        // The package copy has the same bytes as the published file, so its hash matches the list.
        test::WriteFile(PackageFile(files.back().fileName), files.back().content);
    }
    files.emplace_back("odd.txt", "odd");
    std::filesystem::create_directories(PackageFile("odd.txt")); // a folder where a file should be
    Publish("v1", files);
    // Started directly instead of through RunFirstStage, so that the number of running transfers
    // can be sampled between steps.
    auto request = HotUpdateManager::Instance()->InitializeAsync(nullptr);
    size_t most = 0;
    ASSERT_TRUE(test::StepUntil([&] {
        most = std::max(most, WebClient::RunningCount());
        return request->CompletedFinished();
    }));
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    // There are 31 entries to look up, far more than the cap, so a start without a limit could
    // push the sampled peak above 8.
    EXPECT_LE(most, 8u);
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "包内获取到 f29.txt"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "包内不存在 odd.txt"));
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "not a regular file"));
    // The folder cannot serve as a copy, yet this does not end the stage: the entry counts as
    // absent from the package and is fetched from the CDN.
    EXPECT_EQ(_server.RequestCount("/1.0/v1/odd.txt"), 1);
}

TEST_F(InitializeRequestHostileCdnTest, EndlessBodiesFailWithinTheirLimits) {
    const std::string cdn = _server.Url("/");
    // Each row replaces one path with a body that never ends and names the limit that has to stop
    // it: the version text, the list, or a single file.
    struct Case {
        const char *path;
        std::string expected;
    } cases[] = {
        {"/1.0/ver.config", cdn + "1.0/ver.config: body larger than 4096 bytes(" + cdn + "1.0/ver.config)"},
        {"/1.0/v1/updateList.json", cdn + "1.0/v1/updateList.json: body larger than 16384 bytes"},
        {"/1.0/v1/big.bin", cdn + "1.0/v1/big.bin: body larger than 65536 bytes"},
    };
    for (const auto &c : cases) {
        // Without a listed size there is no smaller bound for big.bin, so MaxFileBytes is the
        // limit that applies.
        Publish("v1", {{"a.txt", "alpha"}, {"big.bin", "small", ""}}); // big.bin: no hash, no size
        _server.Route(c.path, ServedResponse::Endless(8192));
        Restart();
        // The three limits differ, so the number in the error tells which one was used: 4096 for
        // texts, 16384 for the list, 65536 for files.
        HotUpdateLimits::MaxTextBytes = 4096;
        HotUpdateLimits::MaxListBytes = 16384;
        HotUpdateLimits::MaxFileBytes = 65536;
        auto request = RunFirstStage();
        ASSERT_EQ(request->result(), Request::Result::Failed) << c.path;
        EXPECT_NE(request->error().find(c.expected), std::string::npos) << request->error();
        // In the first two rows the stage ends before the list is read, so the folder is empty and
        // the loop has nothing to check. In the big.bin row a.txt may be there.
        for (const auto &name : PersistentFiles()) EXPECT_EQ(name, "a.txt") << c.path; // no temporary kept
        // The next case gets the published file at this path again.
        _server.Route(c.path, ServedResponse::Body(test::ReadFile(_cdn.Path() / std::string(c.path).substr(1))));
        std::filesystem::remove_all(_folders.Persistent());
        std::filesystem::create_directories(_folders.Persistent());
    }
}

TEST_F(InitializeRequestHostileCdnTest, ADownloadMustLeaveTheFreeSpaceReserve) {
    Publish("v1", {{"a.txt", "alpha"}});
    // 1 << 60 is 1152921504606846976 bytes, more than the disk can have free, so even the five
    // bytes of a.txt do not fit. The count of 0 below shows that the check comes before the
    // request.
    HotUpdateLimits::FreeSpaceReserve = int64_t{1} << 60;
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Failed);
    EXPECT_NE(request->error().find("not enough free space in " + _folders.Persistent() + " for a.txt"),
              std::string::npos)
        << request->error();
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 0);
}

// Files listed without a size, started ahead together, may not take more than the room beside the
// reserve between them: what does not fit fails the stage, as it would one file at a time. The
// data folder is on a memory file system, whose free space other programs leave alone.
TEST_F(InitializeRequestHostileCdnTest, DownloadsAheadWithoutListedSizesShareTheRoomBesideTheReserve) {
    std::string pattern = "/dev/shm/zemra-test-XXXXXX";
    if (!std::filesystem::is_directory("/dev/shm") || !::mkdtemp(pattern.data())) GTEST_SKIP() << "no /dev/shm";
    const std::filesystem::path data = pattern;
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove_all(path); }
    } remove{data};
    Application::SetPersistentDataPath(data.string());

    constexpr int64_t kFile = int64_t{4} << 20;
    std::vector<PublishedFile> files;
    for (const char *name : {"a.bin", "b.bin", "c.bin"}) files.push_back({name, std::string(size_t(kFile), name[0])});
    Publish("v1", files);
    // Room for one and a half files.
    HotUpdateLimits::FreeSpaceReserve = int64_t(std::filesystem::space(data).available) - kFile * 3 / 2;
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Failed) << "three files cannot fit the room of one and a half";
    EXPECT_NE(request->error().find("b.bin: body larger than"), std::string::npos) << request->error();
    EXPECT_EQ(test::ReadFile(data / "a.bin"), files[0].content);
    EXPECT_EQ(Files::ListFiles(data.string(), true), std::vector<std::string>{"a.bin"}) << "no temporary kept";
}

TEST_F(InitializeRequestHostileCdnTest, WithAKeySetOnlyAListSignedForItsVersionIsRead) {
    auto keys = Ed25519::Generate();
    const std::string listUrl = _server.Url("/") + "1.0/v1/updateList.json";
    // The refusals share one message, whether the signature is absent, made with another key or
    // made for other text.
    const std::string refused = "updateList.json signature does not match (" + listUrl + ")";
    struct Case {
        const char *name;
        std::function<void(InitializeRequestHostileCdnTest &)> arrange;
        bool accepted;
    } cases[] = {
        {"signed", [&](auto &t) { t.Sign("v1", keys.privatePem); }, true},
        {"unsigned", [](auto &) {}, false},
        {"tampered",
         [&](auto &t) {
             // The order matters: the signature is made for the published list, and the list is
             // replaced afterwards.
             t.Sign("v1", keys.privatePem);
             test::WriteFile(t.VersionDir("v1") / "updateList.json", R"({"list": [{"fileName": "evil.so"}]})");
         },
         false},
        {"signed by another key", [](auto &t) { t.Sign("v1", Ed25519::Generate().privatePem); }, false},
        {"signed for another version",
         [&](auto &t) {
             std::string list = test::ReadFile(t.VersionDir("v1") / "updateList.json");
             // Key and list are the right ones, but the signed text names v0 while the list lies
             // in the folder of v1.
             test::WriteFile(t.VersionDir("v1") / "updateList.json.sig",
                             Ed25519::Sign(keys.privatePem, "zemra update list\nv0\n" + list)); // the text as it goes on the wire
         },
         false},
    };
    for (const auto &c : cases) {
        // Clears the signature file an earlier row left behind; with the one from the first row
        // still there, the unsigned row would be accepted.
        std::filesystem::remove_all(_cdn.Path() / "1.0");
        std::filesystem::remove_all(_folders.Persistent());
        std::filesystem::create_directories(_folders.Persistent());
        Publish("v1", {{"a.txt", "alpha"}});
        c.arrange(*this);
        Restart();
        HotUpdateConstConfig::UpdateListPublicKey = keys.publicKey;
        auto request = RunFirstStage();
        if (c.accepted) {
            EXPECT_EQ(request->result(), Request::Result::Success) << c.name << ": " << request->error();
        } else {
            // Compares the whole error, and the empty folder shows that a refused list leads to no
            // download.
            EXPECT_EQ(request->error(), refused) << c.name;
            EXPECT_TRUE(PersistentFiles().empty()) << c.name;
        }
    }
}

TEST_F(InitializeRequestHostileCdnTest, WithoutAKeyTheListIsTakenWithAWarningAndLoggedShort) {
    std::vector<PublishedFile> files;
    // The names alone take 10 * 27 + 90 * 28 + 100 * 29 = 5690 bytes, so the list cannot fit whole
    // into the 4200 bytes allowed for the log line below.
    for (int i = 0; i < 200; ++i) files.emplace_back("file-with-a-long-name-" + std::to_string(i) + ".txt", "x");
    Publish("v1", files);
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "updateList.json is taken without a signature check"));
    // Without this flag the loop would pass when no line about the list was logged.
    bool logged = false;
    for (const auto &line : _log.Messages(LogLevel::Info)) {
        if (line.rfind("获取到更新列表 ", 0) != 0) continue;
        logged = true;
        EXPECT_LT(line.size(), 4200u);
        EXPECT_NE(line.find(" bytes)"), std::string::npos);
    }
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace zemra
