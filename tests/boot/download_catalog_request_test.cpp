/*
 * These tests drive the bundle download request against a loopback CDN that holds ten published
 * bundles. The fixture first runs both boot stages with a user who declines, so the catalogs are
 * loaded while the bundles are still absent. Each test then builds a request from the same
 * locations and byte total and steps it until it finishes. The tests check batch size, progress
 * reports and what one missing bundle does to the rest.
 */
#include "catalog_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/download_catalog_request.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/web_request_queue.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zemra {
namespace {

class DownloadCatalogRequestTest : public test::CatalogCdnTest {
protected:
    // Publishes 10 remote bundles and brings the catalogs in without downloading any bundle.
    void SetUp() override {
        CatalogCdnTest::SetUp();
        PublishGame("h1", 10);
        // The declined download is what makes the catalog stage end as Failed below. A Success
        // answer would fetch the bundles here and leave the tests nothing to download.
        _user->answer = UserStatus::Canceled;
        ASSERT_EQ(RunStages()->result(), Request::Result::Failed);
        for (int i = 0; i < 10; ++i) {
            std::string name = "r" + std::to_string(i) + ".bundle";
            _bundles.push_back(CatalogSystem::ResourceLocators()[0]->BundleLocation(name));
            // The total comes from the published files themselves, so the byte counts the tests
            // compare with do not rely on the catalog.
            _total += int64_t(std::filesystem::file_size(CdnBundlePath(name)));
        }
    }

    // Runs a download of every remote bundle; the most downloads running or queued at once.
    int RunAll(std::shared_ptr<DownloadCatalogRequest> request) {
        request->SendRequest();
        int most = 0;
        EXPECT_TRUE(test::StepUntil([&] {
            // Queued operations are counted along with active ones, so a request that starts too
            // many at once shows up even when the queue holds the excess back.
            most = std::max(most, WebRequestQueue::ActiveRequests() + WebRequestQueue::QueuedOperations());
            return request->CompletedFinished();
        }));
        return most;
    }

    std::vector<LocationPtr> _bundles;
    int64_t _total = 0;
    std::vector<std::pair<int64_t, int64_t>> _reports;
    DownloadCatalogRequest::Progress Recorder() {
        return [this](int64_t done, int64_t total) { _reports.emplace_back(done, total); };
    }
};

TEST_F(DownloadCatalogRequestTest, BatchesLeaveAQuarterOfTheSlotsFree) {
    struct Case {
        // With 8 slots a quarter is 2, which leaves 6. With 3 slots a quarter rounds down to 0, so
        // all 3 are used.
        int limit, most;
    } cases[] = {{3, 3}, {8, 6}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        WebRequestQueue::SetMaxConcurrentRequests(c.limit);
        // Bundles fetched in the previous case would otherwise come from the cache, and the count
        // would no longer show the batch size.
        for (const auto &bundle : _bundles) BundleCacheSet::ClearAllCachedVersions(bundle->Data()->bundleName);
        auto request = std::make_shared<DownloadCatalogRequest>(_bundles, 0, _total, Recorder());
        EXPECT_EQ(RunAll(request), c.most);
        EXPECT_EQ(request->result(), Request::Result::Success) << request->error();
    }
}

TEST_F(DownloadCatalogRequestTest, ProgressGrowsToTheTotalAndDownloadedBytesIsTheFinalCount) {
    auto request = std::make_shared<DownloadCatalogRequest>(_bundles, 0, _total, Recorder());
    RunAll(request);
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(request->DownloadedBytes, _total);
    EXPECT_EQ(request->progress(), 1);
    ASSERT_FALSE(_reports.empty());
    EXPECT_EQ(_reports.back(), std::make_pair(_total, _total));
    for (size_t i = 1; i < _reports.size(); ++i) EXPECT_GE(_reports[i].first, _reports[i - 1].first);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "===>downloadKeys 10"));
}

TEST_F(DownloadCatalogRequestTest, AFailedBatchDoesNotStopTheOthers) {
    // With three slots the first batch is r0 to r2, so the 404 for r1 falls in it and r3 to r9
    // belong to later batches.
    WebRequestQueue::SetMaxConcurrentRequests(3);
    _server.Route("/1.0/h1/addressable/r1.bundle", test::ServedResponse::Status(404));
    auto request = std::make_shared<DownloadCatalogRequest>(_bundles, 0, _total, Recorder());
    RunAll(request);
    EXPECT_EQ(request->result(), Request::Result::Failed);
    EXPECT_NE(request->error().find("r1.bundle"), std::string::npos) << request->error();
    // Every later batch still ran.
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(_server.RequestCount("/1.0/h1/addressable/r" + std::to_string(i) + ".bundle"), 1) << i;
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "OnDemandCatalogRequest Failed with error "));
}

} // namespace
} // namespace zemra
