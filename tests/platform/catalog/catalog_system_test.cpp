/*
 * Runs the catalog system end to end against content built for each test. The fixture builds a
 * package folder and a CDN folder, serves the second over loopback and points the path
 * placeholders at them, which has to happen before a catalog is loaded. A typical test starts an
 * operation, steps frames until its handle is done, then checks the result along with the server's
 * request count, the cache folder and the loaded bundles. Handles are counted references, so the
 * order of Release calls decides when bundles unload.
 */
#include "content-builder/content_builder.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/detail/catalog_operation.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/catalog/web_request_queue.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"

#include "support/content_tree.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace catalogtest {
// Target for the field binding in the scene test: speed stays 0 unless the scene data is applied,
// so the 3 expected there can only come from the content.
struct Spinner : zemra::Behaviour {
    int speed = 0;
};
} // namespace catalogtest

namespace zemra {
namespace {

namespace fs = std::filesystem;

// A built content tree: the package on disk, the CDN tree behind a loopback server.
class CatalogSystemTest : public testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests can rely on a
    // finished build and a running server.
    void SetUp() override {
        auto description = ContentDescription::Parse(test::WriteSampleContent(_dir / "content"), nullptr);
        _build = ContentBuilder::Build((_dir / "content").string(), *description, (_dir / "out").string());
        ASSERT_TRUE(_build.succeeded) << _build.error;
        _server.ServeFolder(_dir / "out" / "cdn");
        CatalogPaths::Set("StreamingAssets", (_dir / "out" / "package").string());
        CatalogPaths::Set("Persistent", (_dir / "persistent").string());
        CatalogPaths::Set("RemoteLoadPath", _server.Url("/addressable"));
    }

    // Most callers drop the returned handle, since the catalog stays available through the static
    // CatalogSystem calls. The checks are non-fatal because a fatal one cannot be used in a
    // function that returns a value.
    OperationHandle Initialized() {
        auto init = CatalogSystem::Initialize();
        EXPECT_TRUE(test::StepUntil([&] { return init.IsDone(); }));
        EXPECT_EQ(init.Status(), OperationStatus::Succeeded) << init.Error();
        return init;
    }

    // Steps frames until the operation ends, whether it succeeded or failed. The result tells only
    // that it ended, so callers assert on it first and then look at Status.
    static bool Finish(OperationHandle &handle) {
        return test::StepUntil([&] { return handle.IsDone(); });
    }

    std::string CdnBundle(const std::string &name) const {
        return test::ReadFile(_dir / "out" / "cdn" / "addressable" / name);
    }

    // Counts regular files at any depth, so a partly written leftover would show up as well as a
    // finished bundle. Errors go to ec instead of being thrown, which makes a folder that does not
    // exist yet count as 0.
    int CachedFiles() const {
        int files = 0;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(_dir / "persistent", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            files += it->is_regular_file() ? 1 : 0;
        return files;
    }

    // Members are destroyed in reverse order, so the server goes away before the folder whose
    // files it serves. Keep _dir first.
    test::TempDir _dir;
    ContentBuildResult _build;
    test::LoopbackServer _server;
};

TEST_F(CatalogSystemTest, InitializesFromThePackageAndLocates) {
    auto init = CatalogSystem::Initialize();
    EXPECT_FALSE(init.IsDone()); // never inside the call
    int calls = 0;
    init.AddCompleted([&](OperationHandle &h) {
        ++calls;
        EXPECT_EQ(h.Status(), OperationStatus::Succeeded);
    });
    ASSERT_TRUE(Finish(init));
    // A second wait is needed because IsDone can turn true on an earlier frame than the one that
    // runs the handlers.
    ASSERT_TRUE(test::StepUntil([&] { return calls == 1; }));
    ASSERT_EQ(CatalogSystem::ResourceLocators().size(), 1u);
    const auto &keys = CatalogSystem::ResourceLocators()[0]->Keys();
    EXPECT_NE(std::find(keys.begin(), keys.end(), "Launch"), keys.end());
    EXPECT_NE(std::find(keys.begin(), keys.end(), "ui_main.bundle"), keys.end());

    auto found = CatalogSystem::GetResourceLocations("UI/Main", std::nullopt);
    EXPECT_EQ(found.Locations().size(), 4u); // the folder key: every asset of the package
    found.Release();
    EXPECT_FALSE(found.IsValid());
}

TEST_F(CatalogSystemTest, MissingSettingsOrCatalogFailsInitialization) {
    // The settings file stays in place, so initialization gets as far as the catalog and the error
    // has to name that file.
    fs::remove(_dir / "out" / "package" / "addressable" / "catalog.json");
    auto init = CatalogSystem::Initialize();
    ASSERT_TRUE(Finish(init));
    EXPECT_EQ(init.Status(), OperationStatus::Failed);
    EXPECT_NE(init.Error().find("catalog.json"), std::string::npos) << init.Error();
    EXPECT_TRUE(CatalogSystem::ResourceLocators().empty());
}

TEST_F(CatalogSystemTest, TheTransformRedirectsSettingsAndCatalog) {
    fs::create_directories(_dir / "persistent");
    fs::copy_file(_dir / "out" / "package" / "addressable" / "settings.json", _dir / "persistent" / "settings.json");
    fs::copy_file(_dir / "out" / "package" / "addressable" / "catalog.json", _dir / "persistent" / "catalog.json");
    // With the package's catalog gone, initialization can succeed only if the transform's redirect
    // is followed.
    fs::remove_all(_dir / "out" / "package" / "addressable" / "catalog.json");
    std::vector<std::string> seen;
    std::string persistent = (_dir / "persistent").string();
    // The id arrives with its placeholder already expanded to a full path. The part after the last
    // slash picks the file, so ".../addressable/settings.json" becomes "settings.json" in the
    // persistent folder; other ids pass through unchanged.
    CatalogSystem::SetInternalIdTransformFunc([&](const ResourceLocation &l) {
        seen.push_back(l.InternalId());
        std::string file = l.InternalId().substr(l.InternalId().rfind('/') + 1);
        return (file == "settings.json" || file == "catalog.json") ? persistent + "/" + file : l.InternalId();
    });
    Initialized();
    ASSERT_GE(seen.size(), 2u);
    // The settings are looked up before the catalog, and the transform sees the package path
    // rather than the redirected one.
    EXPECT_EQ(seen[0], (_dir / "out" / "package" / "addressable" / "settings.json").string());
}

TEST_F(CatalogSystemTest, DownloadsIntoTheCacheWithProgressThenLoadsAndUnloads) {
    Initialized();
    std::vector<LocationPtr> ui;
    ASSERT_TRUE(CatalogSystem::Locate("ui", std::nullopt, ui));
    int64_t expected = _build.catalog.bundles[0].size; // ui_main; shared is local
    EXPECT_EQ(CatalogSystem::GetDownloadSize(ui), expected);

    WebRequestQueue::SetMaxConcurrentRequests(3);
    // The slow body spreads the transfer over many frames. Served at full speed, it could arrive
    // within one step and leave no partial progress to observe.
    _server.Route("/addressable/ui_main.bundle",
                  test::ServedResponse::Body(CdnBundle("ui_main.bundle")).Drip(1024, 0.01));
    auto download = CatalogSystem::DownloadDependencies(ui);
    // The limit is 3, but one request runs: of the two bundles needed, shared is local and goes
    // without the web queue. The request has already started when the call returns.
    EXPECT_EQ(WebRequestQueue::ActiveRequests(), 1);
    std::vector<int64_t> progress;
    ASSERT_TRUE(test::StepUntil([&] {
        // The sample is taken before the done check, so the list also includes the value from the
        // final poll.
        progress.push_back(download.GetDownloadStatus().downloadedBytes);
        return download.IsDone();
    }));
    EXPECT_EQ(download.Status(), OperationStatus::Succeeded) << download.Error();
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // At least one sample must lie strictly between 0 and the full size; a jump straight from 0 to
    // the total would also be sorted and would pass the check above.
    EXPECT_GT(std::count_if(progress.begin(), progress.end(), [&](int64_t b) { return b > 0 && b < expected; }), 0);
    EXPECT_EQ(download.GetDownloadStatus().downloadedBytes, expected);
    EXPECT_EQ(download.GetDownloadStatus().totalBytes, expected);
    EXPECT_EQ(WebRequestQueue::ActiveRequests(), 0);
    download.Release();
    // Releasing the download does not evict the file: the bundle is now cached, so nothing is left
    // to fetch.
    EXPECT_EQ(CatalogSystem::GetDownloadSize(ui), 0);
    EXPECT_TRUE(BundleCacheSet::IsCached("ui_main.bundle", _build.catalog.bundles[0].hash));

    // Loaded from the cache: no more requests.
    int requests = _server.RequestCount();
    auto load = CatalogSystem::LoadAsset<TextAsset>("UI/Main/Main_fui.bytes");
    ASSERT_TRUE(Finish(load));
    ASSERT_EQ(load.Status(), OperationStatus::Succeeded) << load.Error();
    EXPECT_EQ(load.ResultAs<TextAsset>()->Text(), "main package description");
    EXPECT_EQ(_server.RequestCount(), requests);
    EXPECT_TRUE(CatalogSystem::IsBundleLoaded("ui_main.bundle"));
    // The asset itself is in ui_main, but its bundle dependencies are loaded with it and stay
    // loaded as long as a handle needs them.
    EXPECT_TRUE(CatalogSystem::IsBundleLoaded("shared.bundle"));

    auto sprite = CatalogSystem::LoadAsset<Sprite>("UI/Main/icon.sprite");
    ASSERT_TRUE(Finish(sprite));
    ASSERT_TRUE(sprite.ResultAs<Sprite>());
    EXPECT_EQ(sprite.ResultAs<Sprite>()->Texture()->Width(), 16);

    load.Release();
    EXPECT_TRUE(CatalogSystem::IsBundleLoaded("ui_main.bundle")); // the sprite still holds it
    // The count goes from 1 to 2 and back to 1, so the bundle must survive this pair; the next
    // Release brings it to 0 and unloads both bundles.
    sprite.Acquire();
    sprite.Release();
    EXPECT_EQ(sprite.ReferenceCount(), 1);
    sprite.Release();
    EXPECT_FALSE(CatalogSystem::IsBundleLoaded("ui_main.bundle"));
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
    // The capture has to exist before the extra Release, or the logged error would be missed.
    LogCapture log;
    sprite.Release(); // harmless, logged
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Release of an invalid catalog operation handle"));
}

TEST_F(CatalogSystemTest, LoadingARemoteAssetDownloadsItsBundleOnce) {
    Initialized();
    // Three operations start before any frame is stepped, so they overlap on the same bundle. They
    // must share one transfer, which the request count of 1 below confirms.
    auto a = CatalogSystem::LoadAsset<TextAsset>("UI/Main/x.bytes");
    auto b = CatalogSystem::LoadAssets("ui", typeid(TextAsset));
    auto c = CatalogSystem::DownloadDependencies("UI/Main/x.bytes");
    ASSERT_TRUE(Finish(a) && Finish(b) && Finish(c));
    EXPECT_EQ(a.Status(), OperationStatus::Succeeded) << a.Error();
    EXPECT_EQ(b.Status(), OperationStatus::Succeeded) << b.Error();
    EXPECT_EQ(_server.RequestCount("/addressable/ui_main.bundle"), 1);
    EXPECT_EQ(a.ResultAs<TextAsset>()->Bytes().size(), 3000u);
    ASSERT_EQ(b.Results().size(), 2u); // Main_fui.bytes and x.bytes carry the "ui" label as text
    // The bundle is held by three separate operations, so the loaded count reaches 0 only after
    // the last of them is released.
    for (auto *h : {&a, &b, &c}) h->Release();
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(CatalogSystemTest, LoadsADataAssetFromThePackageAsItsRecord) {
    Initialized();
    auto config = CatalogSystem::LoadAsset<test::SampleLoadConfig>("GameLoadConfig");
    ASSERT_TRUE(Finish(config));
    ASSERT_EQ(config.Status(), OperationStatus::Succeeded) << config.Error();
    auto record = config.ResultAs<test::SampleLoadConfig>();
    ASSERT_TRUE(record);
    // Two members that differ only in case: Name holds the value from the record's data, while
    // name matches the key the asset was loaded by.
    EXPECT_EQ(record->Name, "Sample");
    EXPECT_EQ(record->name, "GameLoadConfig");
    EXPECT_EQ(_server.RequestCount(), 0); // a local bundle: nothing fetched

    // The bundle itself, by its file name.
    auto bundle = CatalogSystem::LoadAsset<AssetBundle>("shared.bundle");
    ASSERT_TRUE(Finish(bundle));
    ASSERT_TRUE(bundle.ResultAs<AssetBundle>()) << bundle.Error();
    EXPECT_TRUE(bundle.ResultAs<AssetBundle>()->Contains("Shared/config.txt"));
    // The config and the directly loaded bundle share one loaded copy, so two handles still count
    // as one bundle. It unloads once both are released.
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 1u);
    config.Release();
    bundle.Release();
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(CatalogSystemTest, UnknownKeyFailsWithTheDocumentedError) {
    Initialized();
    auto load = CatalogSystem::LoadAsset<TextAsset>("No/Such/Key");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), OperationStatus::Failed);
    EXPECT_EQ(load.Error(), "Invalid key 'No/Such/Key' for type TextAsset");
    EXPECT_EQ(load.Result(), nullptr);
    // The key exists here, but not as a Sprite. The lookup goes by key and type together, so this
    // gives the same kind of error as an unknown key.
    auto wrongType = CatalogSystem::LoadAsset<Sprite>("UI/Main/Main_fui.bytes");
    ASSERT_TRUE(Finish(wrongType));
    EXPECT_EQ(wrongType.Error(), "Invalid key 'UI/Main/Main_fui.bytes' for type Sprite");
}

TEST_F(CatalogSystemTest, ABundleWhoseHashDoesNotMatchIsRejectedAndDownloadedAgainOnRetry) {
    Initialized();
    std::string bytes = CdnBundle("ui_main.bundle");
    std::string tampered = bytes;
    // Flipping one bit of the last byte keeps the size the same, so a length check cannot catch
    // the change and the hash has to.
    tampered[tampered.size() - 1] ^= 1;
    _server.Route("/addressable/ui_main.bundle", test::ServedResponse::Body(tampered));
    auto download = CatalogSystem::DownloadDependencies("ui");
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), OperationStatus::Failed);
    EXPECT_NE(download.Error().find("Bundle ui_main.bundle rejected: hash"), std::string::npos) << download.Error();
    EXPECT_EQ(CachedFiles(), 0);
    download.Release();

    _server.Route("/addressable/ui_main.bundle", test::ServedResponse::Body(bytes));
    auto retry = CatalogSystem::DownloadDependencies("ui");
    ASSERT_TRUE(Finish(retry));
    EXPECT_EQ(retry.Status(), OperationStatus::Succeeded) << retry.Error();
    // One request for the rejected body and one for the retry: a refused download must not be
    // remembered as done. One cached file follows, as the shared bundle is local and never enters
    // the cache.
    EXPECT_EQ(_server.RequestCount("/addressable/ui_main.bundle"), 2);
    EXPECT_EQ(CachedFiles(), 1);
}

TEST_F(CatalogSystemTest, AnInterruptedDownloadLeavesNothingInTheCache) {
    Initialized();
    std::string bytes = CdnBundle("ui_main.bundle");
    // The connection ends after half the body; a 6000-byte bundle would stop at 3000. The partial
    // data must be dropped, not kept under the bundle's name.
    _server.Route("/addressable/ui_main.bundle", test::ServedResponse::Body(bytes).CutAfter(bytes.size() / 2));
    auto load = CatalogSystem::LoadAsset<TextAsset>("UI/Main/x.bytes");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), OperationStatus::Failed);
    EXPECT_NE(load.Error().find("ui_main.bundle"), std::string::npos) << load.Error();
    EXPECT_EQ(CachedFiles(), 0);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u); // the shared bundle it got is given back
}

TEST_F(CatalogSystemTest, ADamagedCachedBundleFailsTheLoadAndIsDownloadedAgain) {
    Initialized();
    auto download = CatalogSystem::DownloadDependencies("ui");
    ASSERT_TRUE(Finish(download));
    download.Release();
    const auto &bundle = _build.catalog.bundles[0];
    std::string cached = BundleCacheSet::DefaultCache()->CachedPath(bundle.name, bundle.hash);
    // The cached path still exists after this, so the bundle looks cached until a load reads its
    // index. That is why the fault shows up in LoadAsset and not in a download.
    test::WriteFile(cached, test::ReadFile(cached).substr(0, 100)); // truncated on disk
    auto load = CatalogSystem::LoadAsset<TextAsset>("UI/Main/x.bytes");
    ASSERT_TRUE(Finish(load));
    EXPECT_EQ(load.Status(), OperationStatus::Failed);
    EXPECT_NE(load.Error().find("truncated index (removed from the cache)"), std::string::npos) << load.Error();
    load.Release();
    EXPECT_FALSE(fs::exists(cached));
    // With the damaged file deleted, the size to fetch is back to the full bundle, which lets a
    // plain retry repair the cache.
    EXPECT_EQ(CatalogSystem::GetDownloadSize(*CatalogSystem::ResourceLocators()[0]->BundleLocation(bundle.name)),
              bundle.size);
    auto retry = CatalogSystem::LoadAsset<TextAsset>("UI/Main/x.bytes");
    ASSERT_TRUE(Finish(retry));
    EXPECT_EQ(retry.Status(), OperationStatus::Succeeded) << retry.Error();
    // The first download and the retry make two; the failed load in between read the cached file
    // and sent no request.
    EXPECT_EQ(_server.RequestCount("/addressable/ui_main.bundle"), 2);
}

TEST_F(CatalogSystemTest, ACacheThatCannotBeWrittenFailsTheDownload) {
    Initialized();
    // A regular file stands where the cache path needs a folder, so creating the cache below it
    // fails whatever the user's permissions are.
    test::WriteFile(_dir / "blocked", "");
    BundleCacheSet::SetDefaultCachePath((_dir / "blocked" / "cache").string());
    auto download = CatalogSystem::DownloadDependencies("ui");
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), OperationStatus::Failed);
    EXPECT_NE(download.Error().find("Cannot download ui_main.bundle"), std::string::npos) << download.Error();
    // A failed download must give back its slot in the queue, or later requests would be held up
    // by it.
    EXPECT_EQ(WebRequestQueue::ActiveRequests(), 0);
}

TEST_F(CatalogSystemTest, TheQueueRunsAtMostTheLimitAndCountsTheRest) {
    Initialized();
    WebRequestQueue::SetMaxConcurrentRequests(1);
    EXPECT_EQ(WebRequestQueue::MaxConcurrentRequests(), 1);
    _server.Route("/addressable/ui_main.bundle", test::ServedResponse::Body(CdnBundle("ui_main.bundle")).Delay(0.2));
    // Both bundles are remote, so with a limit of 1 the first takes the slot and the second waits.
    // The counts are read before any frame is stepped, while the delayed reply is still
    // outstanding.
    auto download = CatalogSystem::DownloadDependencies(
        std::vector<LocationPtr>{CatalogSystem::ResourceLocators()[0]->BundleLocation("ui_main.bundle"),
                                 CatalogSystem::ResourceLocators()[0]->BundleLocation("scenes.bundle")});
    EXPECT_EQ(WebRequestQueue::ActiveRequests(), 1);
    EXPECT_EQ(WebRequestQueue::QueuedOperations(), 1);
    ASSERT_TRUE(Finish(download));
    EXPECT_EQ(download.Status(), OperationStatus::Succeeded) << download.Error();
    EXPECT_EQ(WebRequestQueue::QueuedOperations(), 0);
}

TEST_F(CatalogSystemTest, OnDemandBundlesCarryTheirPackNumberAndSize) {
    Initialized();
    std::vector<LocationPtr> pack;
    ASSERT_TRUE(CatalogSystem::Locate("pack1", std::nullopt, pack));
    // The key resolves to an asset location; the bundle that holds it is its first dependency, and
    // that is where the path and the size are found.
    const auto &bundle = pack[0]->Dependencies()[0];
    EXPECT_NE(CatalogSystem::TransformInternalId(*bundle).find("loadondemand_1"), std::string::npos);
    EXPECT_GT(CatalogSystem::GetDownloadSize(*bundle), 5000);
}

TEST_F(CatalogSystemTest, LoadsAndUnloadsAScene) {
    // A function-local static registers the type once per process, even if the test is repeated.
    // It has to run before the scene loads, since the scene data refers to the behaviour by this
    // name.
    static const auto registered =
        BehaviourTypes::Register<catalogtest::Spinner>("Spinner").Field("speed", &catalogtest::Spinner::speed);
    (void)registered;
    Initialized();
    auto scene = CatalogSystem::LoadScene("Launch");
    ASSERT_TRUE(Finish(scene));
    ASSERT_EQ(scene.Status(), OperationStatus::Succeeded) << scene.Error();
    // Copied out before the handle is released, so that the scene's state can still be queried
    // afterwards.
    Scene loaded = scene.SceneResult();
    EXPECT_EQ(loaded.name, "Launch");
    ASSERT_EQ(loaded.RootObjects().size(), 1u);
    auto *spinner = Engine::FindBehaviour<catalogtest::Spinner>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->speed, 3);
    scene.Release();
    // Unloading takes effect on a later frame, so the test steps until the scene is gone before it
    // looks for the behaviour.
    ASSERT_TRUE(test::StepUntil([&] { return !loaded.IsLoaded(); }));
    EXPECT_EQ(Engine::FindBehaviour<catalogtest::Spinner>(), nullptr);
}

TEST_F(CatalogSystemTest, ChecksForAndAppliesACatalogUpdate) {
    Initialized();
    std::string locatorId = CatalogSystem::ResourceLocators()[0]->LocatorId();
    std::string remote = _server.Url("/addressable/catalog.json");
    // The server still offers the catalog from the same build as the package, so the check
    // succeeds and reports no update.
    auto same = CatalogSystem::CheckForCatalogUpdate(locatorId, remote);
    ASSERT_TRUE(Finish(same));
    EXPECT_EQ(same.Status(), OperationStatus::Succeeded) << same.Error();
    EXPECT_FALSE(same.UpdateAvailable());

    // Publish new content: one more text asset.
    test::WriteFile(_dir / "content" / "Shared" / "new.txt", "new");
    auto description = ContentDescription::Parse(test::WriteSampleContent(_dir / "content"), nullptr);
    auto rebuilt = ContentBuilder::Build((_dir / "content").string(), *description, (_dir / "out2").string());
    ASSERT_TRUE(rebuilt.succeeded) << rebuilt.error;
    // From here the server hands out the second build, while the loaded catalog still comes from
    // the first.
    _server.ServeFolder(_dir / "out2" / "cdn");
    auto check = CatalogSystem::CheckForCatalogUpdate(locatorId, remote);
    ASSERT_TRUE(Finish(check));
    EXPECT_TRUE(check.UpdateAvailable());

    auto update = CatalogSystem::UpdateCatalog(locatorId, remote);
    ASSERT_TRUE(Finish(update));
    ASSERT_EQ(update.Status(), OperationStatus::Succeeded) << update.Error();
    std::vector<LocationPtr> found;
    EXPECT_TRUE(CatalogSystem::Locate("Shared/new.txt", std::nullopt, found));
    // The new content replaces the old under the same id, so code that kept the locator id can go
    // on using it.
    EXPECT_EQ(CatalogSystem::ResourceLocators()[0]->LocatorId(), locatorId);

    // A catalog that does not match its hash file is refused.
    _server.Route("/addressable/catalog.hash", test::ServedResponse::Body(std::string(32, '0')));
    auto bad = CatalogSystem::UpdateCatalog(locatorId, remote);
    ASSERT_TRUE(Finish(bad));
    EXPECT_EQ(bad.Status(), OperationStatus::Failed);
    EXPECT_NE(bad.Error().find("does not match its hash file"), std::string::npos);
}

TEST_F(CatalogSystemTest, HandlersRunOnceOnALaterFrameEvenWhenAddedAfterCompletion) {
    Initialized();
    // This lookup is complete on return, which separates the two rules under test: results are
    // readable now, handlers wait for a frame.
    auto found = CatalogSystem::GetResourceLocations("Launch", std::nullopt);
    EXPECT_EQ(found.Locations().size(), 1u); // readable at once
    int calls = 0;
    found.AddCompleted([&](OperationHandle &) { ++calls; });
    EXPECT_EQ(calls, 0);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(calls, 1);
    int late = 0;
    found.AddCompleted([&](OperationHandle &) { ++late; });
    EXPECT_EQ(late, 0);
    // Two more frames are stepped to show that each handler fires once: the late one runs on the
    // first of them and the early one is not repeated.
    Engine::Step(1.0f / 60);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(late, 1);

    // A slower catalog: handlers three frames after completion.
    CatalogSystem::SetCompletionDelayFrames(3);
    auto slow = CatalogSystem::GetResourceLocations("Launch", std::nullopt);
    int slowCalls = 0;
    slow.AddCompleted([&](OperationHandle &) { ++slowCalls; });
    // Counting from the lookup, frames 1 and 2 leave the count at 0 and frame 3 brings it to 1.
    Engine::Step(1.0f / 60);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(slowCalls, 0);
    Engine::Step(1.0f / 60);
    EXPECT_EQ(slowCalls, 1);
    // The delay is a static setting, so it is put back before the next case, where three steps
    // must be ample time for a handler to fire.
    CatalogSystem::SetCompletionDelayFrames(1);

    // Released before completion: no handler.
    auto load = CatalogSystem::LoadAsset<TextAsset>("Shared/config.txt");
    int never = 0;
    load.AddCompleted([&](OperationHandle &) { ++never; });
    load.Release();
    for (int i = 0; i < 3; ++i) Engine::Step(1.0f / 60);
    EXPECT_EQ(never, 0);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(CatalogSystemTest, AnAutoReleasedDownloadIsReleasedAfterItsHandlersAndASecondReleaseIsLogged) {
    Initialized();
    auto download = CatalogSystem::DownloadDependencies("ui", true);
    OperationStatus seen = OperationStatus::None;
    float percent = -1;
    download.AddCompleted([&](OperationHandle &h) {
        seen = h.Status();
        percent = h.GetDownloadStatus().Percent();
    });
    // Waits on what the handler wrote, not on the handle, because the operation releases itself
    // after its handlers and the handle is then invalid.
    ASSERT_TRUE(test::StepUntil([&] { return seen != OperationStatus::None; }));
    EXPECT_EQ(seen, OperationStatus::Succeeded);
    EXPECT_FLOAT_EQ(percent, 1.0f);
    EXPECT_FALSE(download.IsValid());
    LogCapture log;
    download.Release();
    // An invalid handle still knows the name of its operation, which helps to trace the extra
    // Release.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Release of an invalid catalog operation handle DownloadDependencies"));
}

TEST_F(CatalogSystemTest, ALoadedCatalogCanBeAddedFromAUrlAndTheLocatorsCleared) {
    CatalogSystem::SetDisableCatalogUpdateOnStart(true);
    EXPECT_TRUE(CatalogSystem::DisableCatalogUpdateOnStart());
    // Initialize is not called here: loading a catalog by URL is enough to add a locator, and that
    // URL becomes its id.
    auto load = CatalogSystem::LoadContentCatalog(_server.Url("/addressable/catalog.json"), false);
    ASSERT_TRUE(Finish(load));
    ASSERT_EQ(load.Status(), OperationStatus::Succeeded) << load.Error();
    ASSERT_EQ(CatalogSystem::ResourceLocators().size(), 1u);
    EXPECT_EQ(CatalogSystem::ResourceLocators()[0]->LocatorId(), _server.Url("/addressable/catalog.json"));
    load.Release();
    auto missing = CatalogSystem::LoadContentCatalog(_server.Url("/addressable/catalog_9.json"), false);
    ASSERT_TRUE(Finish(missing));
    EXPECT_EQ(missing.Status(), OperationStatus::Failed);
    EXPECT_NE(missing.Error().find("404"), std::string::npos) << missing.Error();
    EXPECT_EQ(ToString(missing.Status()), "Failed");
    CatalogSystem::ClearResourceLocators();
    EXPECT_TRUE(CatalogSystem::ResourceLocators().empty());
}

} // namespace
} // namespace zemra
