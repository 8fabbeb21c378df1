/*
 * Exercises the on-demand packs: bundles whose id carries a pack number are filed under that
 * number and downloaded later on request. Some tests file locations by hand, while the CDN fixture
 * first runs the real update stages, so its packs come from a published catalog. Completion
 * callbacks arrive while frames are stepped, and a request for an unknown pack is held until the
 * scans are marked finished. The last test covers the background scan, which works in time slices
 * or, in fast mode, in one go.
 */
#include "catalog_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <typeindex>

namespace zemra {
namespace {

LocationPtr Bundle(const std::string &id, int64_t size = 100) {
    auto data = std::make_shared<BundleRequestOptions>();
    data->bundleName = id;
    data->bundleSize = size;
    return std::make_shared<ResourceLocation>(id, "AssetBundle", id, std::type_index(typeid(void)),
                                              std::vector<LocationPtr>{}, data);
}

// The number comes from the first place where digits follow the marker, not from the first marker:
// in loadondemand_x_loadondemand_3.bundle an x follows the first one, so the second gives 3. The
// number has to fit int32_t: 2147483647 is taken, 2147483648 is reported as not found.
TEST(LoadOnDemandManagerTest, PackNumbersComeFromTheFirstMatchOfTheLowerCasedId) {
    struct Case {
        const char *id;
        bool found;
        int32_t pack;
    } cases[] = {
        {"http://cdn/ui_LoadOnDemand_12.bundle", true, 12},
        {"http://cdn/ui_loadondemand_12.bundle", true, 12},
        {"loadondemand_x_loadondemand_3.bundle", true, 3},
        {"http://cdn/ui_loadondemand_x.bundle", false, 0},
        {"http://cdn/ui_loadondemand_.bundle", false, 0},
        {"http://cdn/ui_loadondemand_2147483647.bundle", true, 2147483647},
        {"http://cdn/ui_loadondemand_2147483648.bundle", false, 0},
        {"http://cdn/plain.bundle", false, 0},
        {"loadondemand_7", true, 7},
    };
    for (const auto &c : cases) {
        // Starts at -1, so the 0 expected from a failed lookup proves that the out parameter was
        // written.
        int32_t id = -1;
        EXPECT_EQ(LoadOnDemandManager::TryGetOnDemandId(c.id, id), c.found) << c.id;
        EXPECT_EQ(id, c.pack) << c.id;
    }
}

TEST(LoadOnDemandManagerTest, ALocationFiledTwiceCountsOnceAndUnknownPacksReadAsDownloaded) {
    LogCapture log;
    auto manager = LoadOnDemandManager::Instance();
    auto a = Bundle("x/a_loadondemand_4.bundle", 100), b = Bundle("x/b_loadondemand_4.bundle", 50);
    // Filing a again still returns true, since the answer says whether the location belongs to a
    // pack, but it adds no bytes: 100 + 50 = 150, where counting a twice would give 250.
    EXPECT_TRUE(manager->IsOnDemandLocations(a, 100));
    EXPECT_TRUE(manager->IsOnDemandLocations(a, 100));
    EXPECT_TRUE(manager->IsOnDemandLocations(b, 50));
    EXPECT_FALSE(manager->IsOnDemandLocations(Bundle("x/c.bundle"), 10));
    auto pack = LoadOnDemandManager::GetOnDemandById(4);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->TotalBytes, 150);
    EXPECT_EQ(pack->orderedLocations, (std::vector<LocationPtr>{a, b}));
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(4), LoadOnDemand::State::UnDownload);
    // Pack 5 was never filed, so there is no object to return, yet its state reads as downloaded.
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(5), LoadOnDemand::State::DownloadSuccess);
    EXPECT_FALSE(LoadOnDemandManager::GetOnDemandById(5));
    auto infos = log.Messages(LogLevel::Info);
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "LoadOnDemandManager : new need download id : 4"), 1);
}

TEST(LoadOnDemandManagerTest, AnUnknownPackCompletesAsDownloadedOnceTheScansFinished) {
    int calls = 0;
    // Starts at a state other than the expected one, so the last check cannot pass unless the
    // callback ran.
    LoadOnDemand::State seen = LoadOnDemand::State::UnDownload;
    LoadOnDemandManager::DownloadOnDemandById(9, [&](LoadOnDemand &pack) {
        ++calls;
        seen = pack.state;
    });
    for (int i = 0; i < 20; ++i) Engine::Step(0.02f);
    EXPECT_EQ(calls, 0); // waits for a scan
    LoadOnDemandManager::SetInitIsFinished();
    for (int i = 0; i < 2; ++i) Engine::Step(0.02f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, LoadOnDemand::State::DownloadSuccess);
}

class LoadOnDemandManagerCdnTest : public test::CatalogCdnTest {
protected:
    void SetUp() override {
        CatalogCdnTest::SetUp();
        PublishGame("h1");
        // The stages file the packs that the tests below look up, so a failure here has to keep
        // the test body from starting.
        ASSERT_EQ(RunStages()->result(), Request::Result::Success);
    }
    std::string PackUrl(int pack) const { return "/1.0/h1/addressable/" + BundleOf("p" + std::to_string(pack)); }
};

TEST_F(LoadOnDemandManagerCdnTest, APackDownloadsLaterAndReportsItsBytes) {
    std::vector<int64_t> reported;
    int calls = 0;
    auto pack = LoadOnDemandManager::GetOnDemandById(1);
    ASSERT_TRUE(pack);
    const int64_t total = pack->TotalBytes;
    LoadOnDemandManager::DownloadOnDemandById(1, [&](LoadOnDemand &done) {
        ++calls;
        reported.push_back(done.DownloadedBytes());
    });
    ASSERT_TRUE(test::StepUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(pack->state, LoadOnDemand::State::DownloadSuccess);
    EXPECT_EQ(reported[0], total);
    EXPECT_EQ(pack->NeedDownloadSize(), 0);
    EXPECT_EQ(_server.RequestCount(PackUrl(1)), 1);
    EXPECT_EQ(_server.RequestCount(PackUrl(2)), 0);
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "LoadOnDemandManager : start download id : 1"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "OnDemandCatalogRequest Success with "));
}

TEST_F(LoadOnDemandManagerCdnTest, TwoCallsWhileAPackDownloadsShareOneDownload) {
    int calls = 0;
    LoadOnDemandManager::DownloadOnDemandById(2, [&](LoadOnDemand &) { ++calls; });
    // Issued with no frame stepped since the first call; both callbacks run, but the bundle is
    // requested once.
    LoadOnDemandManager::DownloadOnDemandById(2, [&](LoadOnDemand &) { ++calls; });
    ASSERT_TRUE(test::StepUntil([&] { return calls == 2; }));
    EXPECT_EQ(_server.RequestCount(PackUrl(2)), 1);
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(2), LoadOnDemand::State::DownloadSuccess);
}

TEST_F(LoadOnDemandManagerCdnTest, AFailedPackDownloadReadsAsFailedAndCanBeRetried) {
    _server.Route(PackUrl(1), test::ServedResponse::Status(503));
    int calls = 0;
    LoadOnDemandManager::DownloadOnDemandById(1, [&](LoadOnDemand &) { ++calls; });
    ASSERT_TRUE(test::StepUntil([&] { return calls == 1; }));
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(1), LoadOnDemand::State::DownloadFailed);
    EXPECT_TRUE(_log.Contains(LogLevel::Error, "OnDemandCatalogRequest Failed with error "));

    // The init capture reads the bundle once, here, and the handler owns the bytes. From now on
    // the same path answers with the real body, so the second call shows that a failed state does
    // not block a new download.
    _server.Respond(PackUrl(1), [bytes = test::ReadFile(CdnBundlePath(BundleOf("p1")))](const test::ReceivedRequest &) {
        return test::ServedResponse::Body(bytes);
    });
    LoadOnDemandManager::DownloadOnDemandById(1, [&](LoadOnDemand &) { ++calls; });
    ASSERT_TRUE(test::StepUntil([&] { return calls == 2; }));
    EXPECT_EQ(LoadOnDemandManager::GetOnDemandStateById(1), LoadOnDemand::State::DownloadSuccess);
}

// A catalog of `keys` entries, each needing its own bundle of pack 1 on a remote address.
void AddPackCatalog(int keys) {
    // With keys = 2 this gives b0_loadondemand_1.bundle and b1_loadondemand_1.bundle, used by
    // entries k0 and k1. The comma goes before each item except the first, which keeps the JSON
    // arrays valid, even when keys is 0.
    std::string bundles, entries;
    for (int i = 0; i < keys; ++i) {
        std::string name = "b" + std::to_string(i) + "_loadondemand_1.bundle";
        bundles += std::string(i ? "," : "") + R"({"name": ")" + name + R"(", "id": "http://127.0.0.1:9/)" + name +
                   R"(", "size": 10, "hash": "0123456789abcdef0123456789abcdef"})";
        entries += std::string(i ? "," : "") + R"({"key": "k)" + std::to_string(i) + R"(", "id": "a", "type": "TextAsset", "bundles": [")" +
                   name + R"("]})";
    }
    std::string why;
    auto file = CatalogFile::Parse(R"({"version": 1, "bundles": [)" + bundles + R"(], "entries": [)" + entries + "]}",
                                   "memory", &why);
    // A fatal assertion returns from this helper only, so the calling test would go on without a
    // catalog.
    ASSERT_TRUE(file) << why;
    CatalogSystem::AddResourceLocator(std::make_shared<ResourceLocator>("memory", *file));
}

TEST(LoadOnDemandManagerTest, TheBackgroundScanYieldsAfterItsSliceUnlessInFastMode) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast);
        // The manager's state is static: without a reset the second pass would begin with the
        // first one's scan already finished.
        ResetForTests();
        AddPackCatalog(30);
        // Every clock read moves 2 ms: a slice holds at most three keys.
        FakeRealtime clock(0.002);
        clock.Install();
        if (fast) LoadOnDemandManager::SetInitFastMode();
        LoadOnDemandManager::SingleInit();
        // At three keys a slice at most, 30 keys need at least 10 slices, so the lower bound of 8
        // leaves some room.
        int frames = 0;
        while (!LoadOnDemandManager::SingleInitIsFinished() && frames < 100) {
            Engine::Step(1.0f / 60);
            ++frames;
        }
        ASSERT_TRUE(LoadOnDemandManager::SingleInitIsFinished());
        // The first frame waits; then the whole scan, or slices of a few keys each.
        if (fast)
            EXPECT_EQ(frames, 1);
        else
            EXPECT_GE(frames, 8);
        ASSERT_TRUE(LoadOnDemandManager::GetOnDemandById(1));
        // 30 bundles of 10 bytes each: slicing neither dropped a key nor counted one twice.
        EXPECT_EQ(LoadOnDemandManager::GetOnDemandById(1)->TotalBytes, 300);
    }
}

} // namespace
} // namespace zemra
