#include "catalog_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_catalog_request.h"
#include "zemra/boot/light_preload_web_request_helper.h"
#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>

namespace zemra {
namespace {

using test::ServedResponse;

class InitializeCatalogRequestTest : public test::CatalogCdnTest {
protected:
    // The mark is a file, which is how it outlives a restart of the game.
    bool Marked() const { return Files::Exists(InitializeCatalogRequest::IncompleteMarkPath()); }
    // Serves the bundle from its file, cut short for the first `failures` requests.
    void CutBundle(const std::string &bundle, int failures, std::shared_ptr<std::atomic<int>> seen) {
        // Reads the published file when called, and the path below holds the hot version, so the
        // tests call this only after PublishGame.
        std::string bytes = test::ReadFile(CdnBundlePath(bundle));
        std::string path = "/1.0/" + _hot + "/addressable/" + bundle;
        _server.Respond(path, [bytes, failures, seen](const test::ReceivedRequest &) {
            // The counter goes up on every request and is compared with its old value. With
            // failures at 1, request 0 gets half the bytes and request 1 gets them all. The test
            // holds the same counter and can read it afterwards.
            if ((*seen)++ < failures) return ServedResponse::Body(bytes).CutAfter(bytes.size() / 2);
            return ServedResponse::Body(bytes);
        });
    }
};

TEST_F(InitializeCatalogRequestTest, FirstStartAsksForTheRemoteBundlesOutsidePacksAndDownloadsThem) {
    PublishGame("h1");
    auto request = RunStages();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    // The shared bundle is needed by every remote group but counted once; packs and the shipped
    // bundle are not counted.
    ASSERT_EQ(_user->asked.size(), 1u);
    // The size asked for is the plain sum over bundles, so counting the shared bundle once per
    // group would make it too large.
    EXPECT_EQ(_user->asked[0], _remoteBytes);
    auto catalog = std::static_pointer_cast<InitializeCatalogRequest>(request);
    EXPECT_EQ(catalog->needDownloadSize, _remoteBytes);
    EXPECT_EQ(_server.RequestCount("/1.0/h1/addressable/shared.bundle"), 1);
    // Neither a pack's bundle nor the shipped one may be fetched here: packs are downloaded on
    // demand, and the shipped bundle is read from the package.
    EXPECT_EQ(_server.RequestCount("/1.0/h1/addressable/" + BundleOf("p1")), 0);
    EXPECT_EQ(_server.RequestCount("/1.0/h1/addressable/local.bundle"), 0);
    EXPECT_TRUE(BundleCacheSet::IsCached("r0.bundle", CatalogSystem::ResourceLocators()[0]
                                                          ->BundleLocation("r0.bundle")
                                                          ->Data()
                                                          ->hash));
    // Progress is pushed in growing hundredths and ends at 1.
    ASSERT_FALSE(_user->progress.empty());
    EXPECT_EQ(_user->progress.back(), 1.0f);
    // Strictly greater, so a hundredth that was already pushed is not pushed again.
    for (size_t i = 1; i < _user->progress.size(); ++i) EXPECT_GT(_user->progress[i], _user->progress[i - 1]);
    // A whole number of hundredths, within float error: 0.37 times 100 lies within 0.001 of 37.
    for (float p : _user->progress) EXPECT_NEAR(p * 100, std::round(p * 100), 1e-3);
    // The packs were filed by this scan, which also ends the wait of pack downloads.
    EXPECT_TRUE(LoadOnDemandManager::SingleInitIsFinished());
    auto pack2 = LoadOnDemandManager::GetOnDemandById(2);
    ASSERT_TRUE(pack2);
    EXPECT_EQ(pack2->TotalBytes, int64_t(std::filesystem::file_size(CdnBundlePath(BundleOf("p2")))));
    // Filing a pack only records its size and state; nothing of it has been downloaded yet.
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(2), LoadOnDemand::State::UnDownload);
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "InitializeCatalogRequest Success with "));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "AssetManager 初始化完成"));
}

TEST_F(InitializeCatalogRequestTest, NothingNewSkipsTheScanAndTheDialogThenScansInTheBackground) {
    PublishGame("h1");
    ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    Restart();
    // A new operation starts with an empty record, so anything found in it comes from the second
    // start.
    _user = std::make_shared<test::ScriptedUserOperation>();
    // The server goes on counting over the restart, so the count is taken before and compared
    // after.
    int bundles = BundleRequests();
    auto request = RunStages();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_FALSE(HotUpdateManager::Instance()->HasNewDownload);
    EXPECT_TRUE(_user->asked.empty());
    EXPECT_EQ(BundleRequests(), bundles);
    // The stage has already succeeded without the scan, so the packs may not be known yet. Only
    // after this wait can they be looked up.
    ASSERT_TRUE(test::StepUntil([] { return LoadOnDemandManager::SingleInitIsFinished(); }));
    EXPECT_TRUE(LoadOnDemandManager::GetOnDemandById(1));
    EXPECT_TRUE(LoadOnDemandManager::GetOnDemandById(2));
}

TEST_F(InitializeCatalogRequestTest, NewFilesWithEveryBundleCachedAskNothing) {
    PublishGame("h1");
    ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    Restart();
    _user = std::make_shared<test::ScriptedUserOperation>();
    // Without its hash file the catalog counts as out of date, so HasNewDownload becomes true and
    // the scan runs. It finds every bundle in the cache, and a size of 0 must not raise a
    // question.
    std::filesystem::remove(std::filesystem::path(_folders.Persistent()) / "catalog.hash"); // fetched again
    auto request = RunStages();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_TRUE(HotUpdateManager::Instance()->HasNewDownload);
    EXPECT_TRUE(_user->asked.empty());
    EXPECT_EQ(std::static_pointer_cast<InitializeCatalogRequest>(request)->needDownloadSize, 0);
}

TEST_F(InitializeCatalogRequestTest, DecliningFailsWithoutDownloading) {
    PublishGame("h1");
    _user->answer = UserStatus::Canceled;
    auto request = RunStages();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_EQ(request->error(), "用户取消下载");
    EXPECT_EQ(BundleRequests(), 0);
    // The player said no before any download began, so no mark is left and the next start is not
    // treated as a resumed one.
    EXPECT_FALSE(Marked());
}

TEST_F(InitializeCatalogRequestTest, WaitsForTheAnswerFrameByFrame) {
    PublishGame("h1");
    _user->answer = UserStatus::Wait;
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    auto request = HotUpdateManager::Instance()->InitializeCatalogRequestAsync(_user, nullptr);
    ASSERT_TRUE(test::StepUntil([&] { return !_user->asked.empty(); }));
    // Half a second of frames in which the answer stays Wait; the stage must neither finish nor
    // request a bundle.
    for (int i = 0; i < 30; ++i) Engine::Step(1.0f / 60);
    EXPECT_FALSE(request->isDone());
    EXPECT_EQ(BundleRequests(), 0);
    // Changes the answer in the object the request already holds. The question is not put again;
    // the stage sees the new status in a later frame.
    _user->answer = UserStatus::Success;
    Run(request);
    EXPECT_EQ(request->result(), Request::Result::Success) << request->error();
}

TEST_F(InitializeCatalogRequestTest, ADownloadCutShortIsFinishedByTheRetryWhichAsksForLess) {
    PublishGame("h1");
    auto seen = std::make_shared<std::atomic<int>>(0);
    // Only the first request for r1.bundle is cut, so the retry gets the whole file from the same
    // server.
    CutBundle("r1.bundle", 1, seen);
    auto request = RunStages();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_EQ(request->error(), "Failed");
    // The mark stays after a failure. It is removed only when a later run has completed the
    // download.
    EXPECT_TRUE(Marked());
    int before = BundleRequests();

    // The retry in the same process: the boot resets the failed stage and runs it again.
    HotUpdateManager::Instance()->InitializeReset();
    _user = std::make_shared<test::ScriptedUserOperation>();
    auto retry = RunCatalogStage();
    ASSERT_EQ(retry->result(), Request::Result::Success) << retry->error();
    ASSERT_EQ(_user->asked.size(), 1u);
    // The other bundles stayed cached from the failed run, so only r1.bundle is left. Its full
    // size is asked for, not just the half that did not arrive.
    EXPECT_EQ(_user->asked[0], int64_t(std::filesystem::file_size(CdnBundlePath("r1.bundle"))));
    EXPECT_EQ(BundleRequests(), before + 1);
    EXPECT_FALSE(Marked());
}

TEST_F(InitializeCatalogRequestTest, AnInterruptedDownloadIsResumedOnTheNextStartThoughTheFilesAreCurrent) {
    PublishGame("h1");
    auto seen = std::make_shared<std::atomic<int>>(0);
    CutBundle("r2.bundle", 1, seen);
    // The first stage succeeds here and leaves current files behind; it is the bundle download
    // that fails. The next start therefore has nothing new to fetch.
    ASSERT_EQ(RunStages()->result(), Request::Result::Failed);
    ASSERT_TRUE(Marked());

    Restart(); // the player closes the game and starts it again
    _user = std::make_shared<test::ScriptedUserOperation>();
    auto request = RunStages();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    // With no new files, the scan would normally be skipped as on any quiet start. The mark alone
    // makes it run.
    EXPECT_FALSE(HotUpdateManager::Instance()->HasNewDownload);
    ASSERT_EQ(_user->asked.size(), 1u); // asked again, for the missing bundle only
    EXPECT_EQ(_user->asked[0], int64_t(std::filesystem::file_size(CdnBundlePath("r2.bundle"))));
    // One cut request and one whole one, so the resumed start fetched the bundle exactly once.
    EXPECT_EQ(*seen, 2);
    EXPECT_FALSE(Marked());

    // With the mark gone the start after that is quiet again.
    Restart();
    _user = std::make_shared<test::ScriptedUserOperation>();
    ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    EXPECT_TRUE(_user->asked.empty());
}

TEST_F(InitializeCatalogRequestTest, TheTemporaryCopyOfAMarkKilledWhileWrittenIsRemovedOnTheNextStart) {
    PublishGame("h1");
    ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    const std::string temporary = InitializeCatalogRequest::IncompleteMarkPath() + ".tmp";
    Files::WriteAllText(temporary, "bundles of the catalogs");
    Restart();
    _user = std::make_shared<test::ScriptedUserOperation>();
    ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    EXPECT_FALSE(Files::Exists(temporary));
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(_user->asked.empty());
}

TEST_F(InitializeCatalogRequestTest, ABundleThatFailsItsHashFailsTheStageAndIsNotCached) {
    PublishGame("h1");
    std::string bytes = test::ReadFile(CdnBundlePath("r0.bundle"));
    // XOR with a value other than zero always changes the byte. The length stays the same, so a
    // comparison of sizes could not notice it and only the hash can.
    bytes[bytes.size() / 2] ^= 0x5a; // same size, other bytes
    test::WriteFile(CdnBundlePath("r0.bundle"), bytes);
    auto request = RunStages();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "rejected"));
    auto location = CatalogSystem::ResourceLocators()[0]->BundleLocation("r0.bundle");
    EXPECT_FALSE(BundleCacheSet::IsCached("r0.bundle", location->Data()->hash));
    // A rejected bundle counts as not downloaded, so the mark must stay for the next start to try
    // again.
    EXPECT_TRUE(Marked());
}

TEST_F(InitializeCatalogRequestTest, ACatalogThatFailsItsHashIsNeverRead) {
    PublishGame("h1");
    auto catalog = VersionDir("h1") / "addressable" / "catalog.json";
    std::string text = test::ReadFile(catalog);
    // Puts a blank before the closing brace, which makes the file one byte longer. It would still
    // parse, so the failure can only come from the check of its bytes.
    test::WriteFile(catalog, text.substr(0, text.size() - 1) + " }"); // the same JSON, other bytes
    auto first = RunFirstStage();
    EXPECT_EQ(first->result(), Request::Result::Failed);
    EXPECT_NE(first->error().find("catalog.json"), std::string::npos) << first->error();
    // The rejected file must not be left at the persistent path, where the catalog stage would
    // read it.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(_folders.Persistent()) / "catalog.json"));
    // A boot that went on anyway would find no catalog to read: nothing is asked or downloaded.
    auto request = RunCatalogStage();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_TRUE(_user->asked.empty());
    EXPECT_EQ(BundleRequests(), 0);
}

TEST_F(InitializeCatalogRequestTest, ABadBundleListFailsWithTheReasonAndTheAddress) {
    // The three texts fail at different depths: broken JSON, valid JSON that is no list, and a
    // list with a wrong entry. Entries are counted from 0, so the 7 is entry 1.
    struct Case {
        const char *text;
        const char *reason;
    } cases[] = {
        {"[\"local.bundle\"", "bundleList.json is not valid JSON"},
        {"{\"local.bundle\": 1}", "bundleList.json is not a list of bundle names"},
        {"[\"local.bundle\", 7]", "bundleList.json entry 1 is not a text"},
    };
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        test::WriteFile(PackageFile("addressable/bundleList.json"), c.text);
        // Both calls are needed in each round: Clear drops the list that was read ahead, so the
        // new text is read, and Reset drops the failed request, so a new one runs.
        LightPreloadWebRequestHelper::Clear(); // the first stage read the list ahead
        InitializeCatalogRequest::Reset();
        auto request = RunCatalogStage();
        EXPECT_EQ(request->result(), Request::Result::Failed);
        EXPECT_NE(request->error().find(c.reason), std::string::npos) << request->error();
        // The address stands in brackets at the end of the message, hence the closing bracket in
        // the searched text.
        EXPECT_NE(request->error().find(PackageFile("addressable/bundleList.json") + ")"), std::string::npos);
    }
    EXPECT_TRUE(_user->asked.empty());
}

TEST_F(InitializeCatalogRequestTest, AMissingBundleListFailsWithTheFetchError) {
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    std::filesystem::remove(PackageFile("addressable/bundleList.json"));
    // The read-ahead copy would hide that the file is gone, so it has to be dropped too.
    LightPreloadWebRequestHelper::Clear();
    auto request = RunCatalogStage();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_TRUE(request->error().ends_with("(" + PackageFile("addressable/bundleList.json") + ")")) << request->error();
}

TEST_F(InitializeCatalogRequestTest, AnEmptyBundleListSendsTheShippedBundleToTheCdnToo) {
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    // An empty list is valid and means that no bundle is shipped. It is not an error like the
    // texts above.
    test::WriteFile(PackageFile("addressable/bundleList.json"), "[]");
    LightPreloadWebRequestHelper::Clear();
    auto request = RunCatalogStage();
    // Nothing is shipped by that list, so the package's bundle is asked for on the CDN, which has none.
    ASSERT_EQ(_user->asked.size(), 1u);
    // The usual remote size plus the package's own bundle, whose size is taken from its file.
    EXPECT_EQ(_user->asked[0],
              _remoteBytes + int64_t(std::filesystem::file_size(PackageFile("addressable/local.bundle"))));
    // The stage fails only after the question was answered, when the one request for local.bundle
    // finds nothing on the CDN.
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_EQ(_server.RequestCount("/1.0/h1/addressable/local.bundle"), 1);
}

TEST_F(InitializeCatalogRequestTest, CatalogsThatDoNotLoadFailTheStage) {
    PublishGame("h1");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    // Damaged after the first stage has checked and stored it, so the failure belongs to reading
    // the catalog in this stage. It comes before the scan, and so nothing is asked.
    test::WriteFile(std::filesystem::path(_folders.Persistent()) / "catalog.json", "{broken");
    auto request = RunCatalogStage();
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_NE(request->error().find("catalog.json"), std::string::npos) << request->error();
    EXPECT_TRUE(_user->asked.empty());
}

TEST_F(InitializeCatalogRequestTest, ACompletedStageIsHandedOutAgainAndCompletesOnceMore) {
    PublishGame("h1");
    auto request = RunStages();
    ASSERT_EQ(request->result(), Request::Result::Success);
    EXPECT_EQ(HotUpdateManager::Instance()->InitializeCatalogRequestAsync(_user, nullptr), request);
    HotUpdateManager::Instance()->InitializeReset();
    // The old request is still held by the test, so its address cannot be reused and the
    // comparison really tells two objects apart.
    EXPECT_NE(HotUpdateManager::Instance()->InitializeCatalogRequestAsync(_user, nullptr), request);
}

} // namespace
} // namespace zemra
