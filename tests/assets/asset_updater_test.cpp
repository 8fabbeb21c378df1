/*
 * Runs the asset updater end to end against content published to a test server, from the version
 * file through the catalog to the bundle download. The fixture starts an update through
 * AssetManager with a callback that records the reported statuses and whose return value decides
 * whether the updater goes on. Tests then step the engine until a waiting or final status is
 * reached and compare the recorded sequence, the byte totals and the server's request counts,
 * which reveal repeated or needless transfers. Failure cases swap a route or file for a broken
 * one, and some restore it before retrying.
 */
#include "zemra/assets/asset_updater.h"

#include "asset_content.h"
#include "support/thrown.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::AssetContent;
using test::ServedResponse;
using Status = AssetUpdater::Status;

// The version is a JSON number here and the string "7" in the labels test; both lead to catalog_7.
// The "Other" entry makes sure that the entry is picked by GameName and not by position.
const char *kShooter = R"({"Other": {"catalog_version": "1"},
                           "Shooter": {"game_version": "1.2", "catalog_version": 7}})";

class AssetUpdaterTest : public testing::Test {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so tests can rely on initialized
    // content and on version 7 being published.
    void SetUp() override {
        ASSERT_TRUE(_content.Initialize());
        _content.PublishGame("7", kShooter);
    }

    // Starts the update of "Shooter" through the manager; the callback records and answers.
    void Start(bool allowDownload = true, std::function<bool(Status)> answer = nullptr) {
        AssetUpdater::Config config;
        config.VersionUrl = _content.CdnUrl();
        config.GameName = "Shooter";
        // The return value is the updater's permission: true at WaitDownload starts the download,
        // true at CheckVersionError checks again. It captures the fixture, so it must not run
        // after the test object is gone.
        config.Callback = [this, allowDownload, answer](Status status) {
            _statuses.push_back(status);
            // A custom answer replaces allowDownload entirely, so it has to approve WaitDownload
            // itself if the download should run.
            if (answer) return answer(status);
            return status == Status::WaitDownload ? allowDownload : false;
        };
        AssetManager::UpdateContents(config, [this](AssetUpdater &updater) { _started = &updater; });
    }
    // Steps until the updater is in a status it does not leave by itself. WaitDownload counts as
    // settled, so a refused download stops here, while an accepted one has to move on to
    // Downloading before the condition is looked at again. Calling this straight after Start is
    // fine because UpdateContents has already set CheckVersion, which hides the end status of an
    // earlier run.
    bool Settled() {
        return AssetContent::RunUntil([] {
            Status s = AssetManager::Updater().CurrentStatus();
            return s != Status::CheckVersion && s != Status::UpdateCatalog && s != Status::Downloading &&
                   s != Status::GameVersion;
        });
    }
    // Expected size according to the built catalog. The loop runs over the catalog's bundles, so a
    // name listed twice is counted once and an unknown name adds nothing.
    int64_t RemoteBytes(const std::vector<std::string> &bundles) const {
        int64_t total = 0;
        for (const auto &b : _content.build.catalog.bundles)
            if (std::find(bundles.begin(), bundles.end(), b.name) != bundles.end()) total += b.size;
        return total;
    }

    AssetContent _content;
    // Grows across several Start calls; a test that compares the whole sequence of a later run has
    // to clear it first.
    std::vector<Status> _statuses;
    // Stays null until UpdateContents hands over the updater through its second callback.
    AssetUpdater *_started = nullptr;
};

TEST_F(AssetUpdaterTest, UpdatesTheCatalogAndDownloadsTheMissingBundles) {
    Start();
    EXPECT_EQ(_started, &AssetManager::Updater());
    EXPECT_EQ(AssetManager::CurrentGame(), "Shooter");
    EXPECT_TRUE(CatalogSystem::ResourceLocators().empty()); // cleared before the new catalog
    ASSERT_TRUE(Settled());
    auto &updater = AssetManager::Updater();
    // Downloading is missing from the list on purpose: it shows up in CurrentStatus but is not
    // reported to the callback.
    EXPECT_EQ(_statuses, (std::vector<Status>{Status::CheckVersion, Status::GameVersion, Status::UpdateCatalog,
                                              Status::WaitDownload, Status::UpdateSucceed}));
    EXPECT_EQ(updater.GameVersion, "1.2");
    // With no labels in the version entry, these four bundles make up the whole download.
    int64_t expected = RemoteBytes({"kinds.bundle", "items.bundle", "scenes.bundle", "extra.bundle"});
    EXPECT_EQ(updater.TotalBytes, expected);
    EXPECT_EQ(updater.DownloadedBytes(), expected);
    EXPECT_EQ(updater.DownloadPercent(), 1.0f);
    ASSERT_EQ(CatalogSystem::ResourceLocators().size(), 1u);
    // The locator id is the catalog's address: CDN root, platform folder, then the
    // catalog_version, so 7 gives catalog_7.json.
    EXPECT_EQ(CatalogSystem::ResourceLocators()[0]->LocatorId(), _content.CdnUrl() + "/Android/catalog_7.json");
    EXPECT_TRUE(CatalogSystem::DisableCatalogUpdateOnStart());

    // The content now loads from the cache: no second transfer.
    auto request = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    ASSERT_TRUE(AssetContent::RunUntil([&] { return request->IsDone(); }));
    EXPECT_TRUE(request->Succeed()) << request->Error();
    EXPECT_EQ(_content.server.RequestCount("/addressable/kinds.bundle"), 1);
}

TEST_F(AssetUpdaterTest, LabelsSelectTheDownloadAndCachedContentNeedsNone) {
    // Replaces the version file from SetUp. The number 3 among the labels must neither fail the
    // version check nor widen the selection: the total below is items.bundle alone.
    _content.PublishGame("7", R"({"Shooter": {"catalog_version": "7", "labels": ["items", 3]}})");
    Start();
    ASSERT_TRUE(Settled());
    // No game_version: no GameVersion report.
    EXPECT_EQ(_statuses, (std::vector<Status>{Status::CheckVersion, Status::UpdateCatalog, Status::WaitDownload,
                                              Status::UpdateSucceed}));
    EXPECT_EQ(AssetManager::Updater().TotalBytes, RemoteBytes({"items.bundle"}));
    EXPECT_EQ(_content.server.RequestCount("/addressable/kinds.bundle"), 0);

    // Without this the second run's statuses would be appended to the first run's and the exact
    // comparison would fail.
    _statuses.clear();
    Start();
    ASSERT_TRUE(Settled());
    // With nothing left to fetch there is nothing to ask about, so WaitDownload is skipped and the
    // update succeeds directly.
    EXPECT_EQ(_statuses, (std::vector<Status>{Status::CheckVersion, Status::UpdateCatalog, Status::UpdateSucceed}));
    EXPECT_EQ(AssetManager::Updater().TotalBytes, 0);
    // The server counts over both runs, so 1 means that the second one fetched nothing.
    EXPECT_EQ(_content.server.RequestCount("/addressable/items.bundle"), 1);
}

TEST_F(AssetUpdaterTest, ARefusedDownloadWaitsForDownloadContents) {
    Start(false);
    ASSERT_TRUE(Settled());
    auto &updater = AssetManager::Updater();
    EXPECT_EQ(updater.CurrentStatus(), Status::WaitDownload);
    // Extra steps give a download that started despite the refusal time to show up in the status
    // or the request count.
    AssetContent::Tick(5);
    EXPECT_EQ(updater.CurrentStatus(), Status::WaitDownload);
    EXPECT_EQ(_content.server.RequestCount("/addressable/kinds.bundle"), 0);
    // Sizes under 1024 end in "bytes", larger ones in KB, MB or GB, so a final 'B' also tells that
    // the total is at least 1024.
    EXPECT_EQ(AssetUpdater::FormatBytes(updater.TotalBytes).back(), 'B');

    AssetManager::DownloadContents();
    // The status changes inside DownloadContents, before the next engine step. Settled relies on
    // this, since it would otherwise return at once on WaitDownload.
    EXPECT_EQ(updater.CurrentStatus(), Status::Downloading);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(updater.CurrentStatus(), Status::UpdateSucceed);
    EXPECT_EQ(_statuses.back(), Status::UpdateSucceed);
    // In any other status it does nothing.
    AssetManager::DownloadContents();
    AssetContent::Tick(3);
    EXPECT_EQ(updater.CurrentStatus(), Status::UpdateSucceed);
    EXPECT_EQ(_content.server.RequestCount("/addressable/kinds.bundle"), 1);
}

TEST_F(AssetUpdaterTest, BadVersionFilesAndCatalogsEndInTheirErrorStatus) {
    struct Case {
        std::string name;
        // Runs after a valid version 7 was published, so a case needs to break just the one thing
        // it is about.
        std::function<void(AssetContent &)> setUp;
        Status expected;
        std::string logged;
    };
    // Version file problems have to end in CheckVersionError and catalog problems in CatalogError.
    // In "catalog missing" version 8 is published but the entry asks for 9, so the lookup already
    // fails at the hash file. The path case shows that catalog_version may not lead out of the
    // platform folder.
    const std::vector<Case> cases = {
        {"unreachable", [](AssetContent &c) { c.server.Route("/Android/version.json", ServedResponse::Status(503)); },
         Status::CheckVersionError, "Version file"},
        {"not JSON", [](AssetContent &c) { c.PublishGame("7", "{not json"); }, Status::CheckVersionError,
         "is not JSON"},
        {"no entry", [](AssetContent &c) { c.PublishGame("7", R"({"Other": {"catalog_version": 7}})"); },
         Status::CheckVersionError, "has no entry for Shooter"},
        {"no catalog version", [](AssetContent &c) { c.PublishGame("7", R"({"Shooter": {"game_version": "2"}})"); },
         Status::CheckVersionError, "no usable catalog_version"},
        {"catalog version as a path",
         [](AssetContent &c) { c.PublishGame("7", R"({"Shooter": {"catalog_version": "../addressable/catalog"}})"); },
         Status::CheckVersionError, "no usable catalog_version"},
        {"catalog missing", [](AssetContent &c) { c.PublishGame("8", R"({"Shooter": {"catalog_version": 9}})"); },
         Status::CatalogError, "Catalog hash"},
        {"catalog fails its hash",
         [](AssetContent &c) { test::WriteFile(c.dir / "out" / "cdn" / "Android" / "catalog_7.hash", "0123"); },
         Status::CatalogError, "does not match its hash file"},
        {"catalog not a catalog",
         [](AssetContent &c) { test::WriteFile(c.dir / "out" / "cdn" / "Android" / "catalog_7.json", "[]"); },
         Status::CatalogError, "Catalog "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh content for each case, so that a broken route or file does not leak into the next
        // one.
        AssetContent content;
        content.PublishGame("7", kShooter);
        c.setUp(content);
        std::vector<Status> statuses;
        // A separate updater instead of the one held by AssetManager, so no case starts from the
        // status another one left.
        AssetUpdater updater;
        AssetUpdater::Config config{false, content.CdnUrl(), "Shooter", [&](Status s) {
                                        statuses.push_back(s);
                                        return false;
                                    }};
        // Has to exist before UpdateContents so that no error logged during the update is missed.
        LogCapture log;
        updater.UpdateContents(config);
        ASSERT_TRUE(AssetContent::RunUntil([&] { return !statuses.empty() && statuses.back() == c.expected; }));
        AssetContent::Tick(3);
        EXPECT_EQ(updater.CurrentStatus(), c.expected);
        // The callback answered false, so even after three more steps the error must have been
        // reported once, without a retry.
        EXPECT_EQ(std::count(statuses.begin(), statuses.end(), c.expected), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged));
        EXPECT_TRUE(CatalogSystem::ResourceLocators().empty()); // nothing half-applied
    }
}

TEST_F(AssetUpdaterTest, TheCallbackIsTheRetryPolicyOfTheVersionCheck) {
    _content.server.Route("/Android/version.json", ServedResponse::Status(500));
    int errors = 0;
    Start(true, [&](Status s) {
        if (s != Status::CheckVersionError) return s == Status::WaitDownload;
        // Gives true for errors 1 and 2 and false for error 3, which makes one first check plus
        // two retries: three requests.
        return ++errors < 3;
    });
    // Settled accepts CheckVersionError as an end and could return before the retries are used up,
    // so the error count is awaited instead.
    ASSERT_TRUE(AssetContent::RunUntil([&] { return errors == 3; }));
    AssetContent::Tick(5);
    EXPECT_EQ(_content.server.RequestCount("/Android/version.json"), 3);
    EXPECT_EQ(AssetManager::Updater().CurrentStatus(), Status::CheckVersionError);

    // RetryUpdate checks again; the file is back.
    _content.server.Route("/Android/version.json", ServedResponse::Body(kShooter));
    AssetManager::RetryUpdate();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(AssetManager::Updater().CurrentStatus(), Status::UpdateSucceed);
}

TEST_F(AssetUpdaterTest, RetryAfterACatalogErrorLoadsTheCatalogAgain) {
    _content.server.Route("/Android/catalog_7.json", ServedResponse::Status(404));
    Start();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(AssetManager::Updater().CurrentStatus(), Status::CatalogError);
    AssetContent::Tick(3);
    // Serves the file's real bytes again, so they match the hash file, which was left untouched.
    _content.server.Route("/Android/catalog_7.json",
                          ServedResponse::Body(test::ReadFile(_content.dir / "out" / "cdn" / "Android" / "catalog_7.json")));
    AssetManager::RetryUpdate();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(AssetManager::Updater().CurrentStatus(), Status::UpdateSucceed);
    // One version request in total: a retry after CatalogError resumes at the catalog and does not
    // repeat the version check.
    EXPECT_EQ(_content.server.RequestCount("/Android/version.json"), 1);
}

TEST_F(AssetUpdaterTest, ADownloadCutHalfwayIsRetriedForWhatIsStillMissing) {
    std::string extra = _content.CdnBundle("extra.bundle");
    // Announces the full bundle but breaks off after half of it, so the transfer fails partway.
    _content.server.Route("/addressable/extra.bundle", ServedResponse::Body(extra).CutAfter(extra.size() / 2));
    Start();
    ASSERT_TRUE(Settled());
    auto &updater = AssetManager::Updater();
    EXPECT_EQ(updater.CurrentStatus(), Status::UpdateFailed);
    EXPECT_EQ(_statuses.back(), Status::UpdateFailed);
    EXPECT_LT(updater.DownloadPercent(), 1.0f);

    _content.server.Route("/addressable/extra.bundle", ServedResponse::Body(extra));
    AssetManager::RetryUpdate();
    EXPECT_EQ(updater.CurrentStatus(), Status::Downloading);
    // The total is worked out again for the retry: the three finished bundles drop out, while
    // extra.bundle counts in full, its received half giving no credit.
    EXPECT_EQ(updater.TotalBytes, RemoteBytes({"extra.bundle"}));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(updater.CurrentStatus(), Status::UpdateSucceed);
    EXPECT_EQ(_content.server.RequestCount("/addressable/extra.bundle"), 2);
    for (const char *done : {"/addressable/kinds.bundle", "/addressable/items.bundle", "/addressable/scenes.bundle"})
        EXPECT_EQ(_content.server.RequestCount(done), 1) << done;
}

TEST_F(AssetUpdaterTest, AnUpdateInProgressRefusesAnotherOne) {
    Start();
    EXPECT_EQ(AssetManager::Updater().CurrentStatus(), Status::CheckVersion);
    // No engine step lies between the two calls, so the first update is still in CheckVersion. The
    // refusal must leave it intact, as it goes on to settle below.
    EXPECT_EQ(test::ThrownMessage([this] { Start(); }), "正在更新游戏资源（Shooter）...");
    ASSERT_TRUE(Settled());
    Start(); // allowed again once it ended
    ASSERT_TRUE(Settled());
}

TEST_F(AssetUpdaterTest, UpdateContentsReleasesEverythingFirstAndDevelopmentSkipsTheUpdate) {
    auto staticText = AssetManager::LoadAsset<TextAsset>("UI/local.txt", false);
    ASSERT_TRUE(AssetContent::RunUntil([&] { return staticText->IsDone(); }));
    AssetUpdater::Config config;
    config.Development = true;
    config.GameName = "Local";
    // No VersionUrl is set, since a Development update sends no request.
    config.Callback = [this](Status s) {
        _statuses.push_back(s);
        return false;
    };
    AssetManager::UpdateContents(config);
    // The asset was loaded before the update and not released by the test; -1 shows that
    // UpdateContents released it.
    EXPECT_EQ(staticText->RefCount(), -1);
    // Checked without an engine step in between: in Development the success is reported from
    // inside UpdateContents.
    EXPECT_EQ(_statuses, (std::vector<Status>{Status::UpdateSucceed}));
    EXPECT_EQ(AssetManager::CurrentGame(), "Local");
    EXPECT_EQ(CatalogSystem::ResourceLocators().size(), 1u); // the content at hand stays
    EXPECT_EQ(_content.server.RequestCount(), 0);
}

TEST(AssetUpdaterFormatTest, FormatBytes) {
    // The unit is chosen before rounding to one decimal, so values just below a limit keep the
    // smaller unit: 1048575 / 1024 is 1023.999, shown as "1024 KB". A trailing ".0" is dropped,
    // and 5347738 / 1048576 gives "5.1 MB".
    const std::pair<int64_t, const char *> cases[] = {
        {0, "0 bytes"},          {1023, "1023 bytes"},       {1024, "1 KB"},          {1536, "1.5 KB"},
        {1048575, "1024 KB"},    {1048576, "1 MB"},          {5347738, "5.1 MB"},     {1073741823, "1024 MB"},
        {1073741824, "1 GB"},    {2684354560LL, "2.5 GB"},
    };
    for (const auto &[size, text] : cases) EXPECT_EQ(AssetUpdater::FormatBytes(size), text) << size;
}

} // namespace
} // namespace zemra
