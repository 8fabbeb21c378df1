/*
 * Tests how AssetManager shares, counts and releases requests, using bundles that were really
 * built. A key and type lead to one request per map, dynamic or static, and plain releases reach
 * the dynamic map. When a count falls to zero the request waits in a heap, by default for 600
 * updates, and a new load or lookup can take it back. Once due, it gives up its handle, its count
 * becomes -1 and it returns to a pool. Completion handlers run from Update, so the tests tick
 * frames between an action and its check.
 */
#include "zemra/assets/asset_manager.h"

#include "asset_content.h"
#include "support/content_tree.h"
#include "support/thrown.h"
#include "zemra/core/debugger.h"
#include "zemra/core/logger.h"
#include "zemra/platform/catalog/animation_clip.h"
#include "zemra/platform/catalog/animation_controller.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/font.h"
#include "zemra/platform/catalog/material.h"
#include "zemra/platform/catalog/mesh.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemra {
namespace {

using test::AssetContent;
using test::ThrownMessage;
using Ptr = AssetManager::RequestPtr;

// Collects what the framework logs through Logger.
struct LogLines : ILogger {
    // Errors go into warnings too, marked "error: ", so comparing that list also catches an
    // unexpected error.
    std::vector<std::string> logs, warnings;
    void Log(const std::string &m) override { logs.push_back(m); }
    void Warn(const std::string &m) override { warnings.push_back(m); }
    void Error(const std::string &m) override { warnings.push_back("error: " + m); }
    void Assert(bool, const std::string &) override {}
};

class AssetManagerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_content.Initialize()); }

    // Waits for the request to be done, not to succeed, so failed requests come back as well. The
    // frames it steps include Update, which dispatches completions due by then.
    static Ptr Loaded(Ptr request) {
        EXPECT_TRUE(AssetContent::RunUntil([&] { return request->IsDone(); }));
        return request;
    }
    // Takes one reference per call, which the counts in the tests include. Passing false files the
    // request in the static map.
    static Ptr LoadText(const std::string &key, bool releasable = true) {
        return Loaded(AssetManager::LoadAsset<TextAsset>(key, releasable));
    }

    AssetContent _content;
};

TEST_F(AssetManagerTest, EveryKindLoadsByItsAssetTypeAndByItsLocationsOwnType) {
    struct Case {
        std::string key;
        AssetType type;
        std::type_index resultType;
    };
    const Case cases[] = {
        {"Kinds/text.txt", AssetType::TextAsset, typeid(TextAsset)},
        {"Kinds/config.asset", AssetType::DataAsset, typeid(DataAssetContent)},
        {"Kinds/image.png", AssetType::Texture2D, typeid(Texture2D)},
        {"Kinds/volume.tex3d", AssetType::Texture3D, typeid(Texture3D)},
        {"Kinds/icon.sprite", AssetType::Sprite, typeid(Sprite)},
        {"Kinds/click.wav", AssetType::AudioClip, typeid(AudioClip)},
        {"Kinds/walk.anim", AssetType::AnimationClip, typeid(AnimationClip)},
        {"Kinds/hero.controller", AssetType::AnimationController, typeid(AnimationController)},
        {"Kinds/font.ttf", AssetType::Font, typeid(Font)},
        {"Kinds/cube.mesh", AssetType::Mesh, typeid(Mesh)},
        {"Kinds/plain.mat", AssetType::Material, typeid(Material)},
        {"Kinds/unlit.shader", AssetType::Shader, typeid(Shader)},
        {"Kinds/enemy.prefab", AssetType::SceneObject, typeid(ObjectTemplate)},
        {"Level", AssetType::Scene, typeid(SceneAsset)},
        {"kinds.bundle", AssetType::AssetBundle, typeid(AssetBundle)},
    };
    // The package description is the one kind outside the preset list: registered, it is 16.
    int32_t uiPackage = AssetManager::RegisterAssetLoader<UIPackageAsset>();
    // The presets occupy 0 to 15, so the first registered type gets the next index.
    EXPECT_EQ(uiPackage, 16);
    std::vector<std::tuple<std::string, int32_t, std::type_index>> all;
    // The enum's number doubles as the index into the type list, which lets the registered package
    // type join the same loop.
    for (const auto &c : cases) all.emplace_back(c.key, int32_t(c.type), c.resultType);
    all.emplace_back("UI/Main.fui", uiPackage, typeid(UIPackageAsset));

    for (const auto &[key, index, resultType] : all) {
        SCOPED_TRACE(key);
        auto type = AssetManager::GetAssetType(index);
        ASSERT_TRUE(type);
        Ptr request = Loaded(AssetManager::LoadAsset(key, *type));
        ASSERT_TRUE(request->Succeed()) << request->Error();
        std::shared_ptr<Asset> result = request->Result();
        ASSERT_TRUE(result);
        const Asset &asset = *result;
        // typeid of a reference gives the class of the object itself, so this checks the concrete
        // asset and not just the base type.
        EXPECT_EQ(std::type_index(typeid(asset)), resultType);
        EXPECT_EQ(request->Type, *type);

        // A loader that loads a location "by its own type" reaches the same request.
        std::vector<LocationPtr> locations;
        // Without a type, Locate accepts a location of whatever kind the key has. Its primary key
        // and own type must then lead to the same request, which the count of 2 confirms.
        ASSERT_TRUE(CatalogSystem::Locate(key, std::nullopt, locations));
        Ptr again = AssetManager::LoadAsset(locations.front()->PrimaryKey(), locations.front()->ResourceType());
        EXPECT_EQ(again, request);
        EXPECT_EQ(request->RefCount(), 2);
    }
    // Typed forms reach the record and the bundle.
    auto record = AssetManager::GetAsset<test::SampleLoadConfig>("Kinds/config.asset");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Name, "Sample");
    // The bundle is already loaded, so the returned request can be used without stepping a frame.
    EXPECT_EQ(AssetManager::LoadAssetBundle("kinds.bundle")->AssetBundle()->BundleName(), "kinds.bundle");
    EXPECT_TRUE(AssetManager::LoadScene("Level", true)->SceneResult().IsValid());
}

TEST_F(AssetManagerTest, PresetTypesAndTheirIndices) {
    const auto &types = AssetManager::GetPresetAssetTypes();
    ASSERT_EQ(types.size(), 16u);
    EXPECT_EQ(types[0], std::type_index(typeid(SceneAsset)));
    EXPECT_EQ(types[1], std::type_index(typeid(AssetBundle)));
    EXPECT_EQ(types[14], std::type_index(typeid(DataAssetContent)));
    // Indices outside 0 to 15 give an empty result instead of throwing, as long as nothing more is
    // registered.
    EXPECT_FALSE(AssetManager::GetAssetType(-1));
    EXPECT_FALSE(AssetManager::GetAssetType(16));
    EXPECT_EQ(AssetManager::AssetTypeOf<test::SampleLoadConfig>(), std::type_index(typeid(DataAssetContent)));

    EXPECT_EQ(AssetManager::RegisterAssetLoader<UIPackageAsset>(), 16);
    EXPECT_EQ(ThrownMessage([] { AssetManager::RegisterAssetLoader<UIPackageAsset>(); }),
              "资源类型（UIPackageAsset）加载已经被注册");
    // Preset types count as registered from the start, so they are refused just like a repeated
    // registration.
    EXPECT_EQ(ThrownMessage([] { AssetManager::RegisterAssetLoader<TextAsset>(); }), "资源类型（TextAsset）加载已经被注册");
    // A second Initialize drops what was registered since.
    AssetManager::Initialize("Other");
    EXPECT_EQ(AssetManager::CurrentGame(), "Other");
    EXPECT_EQ(AssetManager::GetPresetAssetTypes().size(), 16u);
    // An unregistered type throws from the load call itself, unlike an unknown key, which gives a
    // request that fails later.
    EXPECT_EQ(ThrownMessage([] { AssetManager::LoadAsset("UI/Main.fui", typeid(UIPackageAsset)); }),
              "The given key 'zemra.UIPackageAsset' was not present in the dictionary.");
}

TEST_F(AssetManagerTest, SameKeyTwiceSharesOneRequestAndCountsHandleReferences) {
    Ptr first = LoadText("Kinds/text.txt");
    Ptr second = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->RefCount(), 2);
    // Each load adds a reference to the catalog handle along with the request's own count, and
    // each release takes one off both: 2 and 2, then 1 and 1.
    EXPECT_EQ(first->Handle.ReferenceCount(), 2);
    AssetManager::Release("Kinds/text.txt");
    EXPECT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->Handle.ReferenceCount(), 1);
    EXPECT_TRUE(first->Succeed());
    // One reference remains, so nothing was queued for release.
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);
    EXPECT_EQ(first->ToString(),
              "Kinds/text.txt ref: 1 valid: True IsDone: True Succeed: True Index: -1 Type: zemra.TextAsset");
}

TEST_F(AssetManagerTest, TheLastReleaseWaitsSixHundredTicksAndAReloadInTheWindowKeepsTheHandle) {
    Ptr request = LoadText("Kinds/text.txt");
    AssetManager::Release<TextAsset>("Kinds/text.txt");
    EXPECT_EQ(request->RefCount(), 0);
    EXPECT_EQ(request->Handle.ReferenceCount(), 1); // kept for the delay
    // The due time is fixed at the moment of release: at tick 10 it would be 610.
    EXPECT_EQ(request->ReleaseTick, AssetManager::CurrentTick() + 600);
    AssetContent::Tick(300);

    // Asked for again inside the window: no reload, count restored, the same handle reference.
    Ptr again = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    EXPECT_EQ(again, request);
    EXPECT_EQ(request->RefCount(), 1);
    // The wait had kept one handle reference, and the reload takes it over. Acquiring another
    // would leave 2 here, and the bundle could not unload after the next release.
    EXPECT_EQ(request->Handle.ReferenceCount(), 1);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);

    AssetManager::Release("Kinds/text.txt");
    // The second release starts a full new delay. After 599 ticks the content is still there; the
    // next tick destroys it.
    AssetContent::Tick(599);
    EXPECT_TRUE(request->Succeed());
    EXPECT_TRUE(CatalogSystem::IsBundleLoaded("kinds.bundle"));
    // Read just before the final tick, so the rise by one can come only from this request.
    int pooled = AssetManager::PooledRequestCount();
    AssetContent::Tick(1);
    EXPECT_EQ(request->RefCount(), -1);
    EXPECT_FALSE(request->Handle.IsValid());
    EXPECT_EQ(AssetManager::PooledRequestCount(), pooled + 1);
    EXPECT_FALSE(CatalogSystem::IsBundleLoaded("kinds.bundle"));
    // A recycled request has the default delay again, ready for its next user.
    EXPECT_EQ(request->DelayReleaseTick, 600);
    // A former holder's late DecRef finds the recycled count and does nothing.
    request->DecRef();
    EXPECT_EQ(request->RefCount(), -1);
    // The next load reuses the pooled request.
    EXPECT_EQ(AssetManager::LoadAsset<TextAsset>("Items/a.txt"), request);
}

TEST_F(AssetManagerTest, HandlersRunFromUpdateOnceAndNeverInsideTheLoadCall) {
    Ptr request = LoadText("Kinds/text.txt");
    int calls = 0;
    // The content is already loaded, yet the handler added here must wait for an Update; callers
    // can rely on it not running in the middle of their own code.
    Ptr again = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    again->completed([&](AssetRequest &r) {
        ++calls;
        EXPECT_EQ(&r, again.get());
    });
    EXPECT_EQ(calls, 0);
    AssetManager::Update();
    EXPECT_EQ(calls, 1);
    AssetContent::Tick(3);
    EXPECT_EQ(calls, 1);

    // A removed handler does not run; the others still do.
    int kept = 0;
    // This returns the object that request already points to, so handlers added through the older
    // pointer belong to the same dispatch.
    AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    // The returned number identifies the handler for RemoveCompleted.
    int removed = request->AddCompleted([&](AssetRequest &) { ++calls; });
    request->AddCompleted([&](AssetRequest &) { ++kept; });
    request->RemoveCompleted(removed);
    AssetManager::Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(kept, 1);
}

TEST_F(AssetManagerTest, ACompletionDuringDispatchWaitsForTheNextUpdateUnlessItWaitsForRelease) {
    Ptr a = LoadText("Items/a.txt");
    Ptr b = LoadText("Items/b.txt");
    // Clears completions left from the loads above, so that the Updates below dispatch only what
    // this test sets up.
    AssetContent::Tick();
    std::vector<std::string> calls;
    Ptr c = LoadText("Kinds/text.txt");
    AssetContent::Tick();
    AssetManager::LoadAsset<TextAsset>("Items/a.txt")->completed([&](AssetRequest &) {
        calls.push_back("a");
        // This load completes while the dispatch is running, so "b" appears after the second
        // Update and not the first.
        AssetManager::LoadAsset<TextAsset>("Items/b.txt")->completed([&](AssetRequest &) { calls.push_back("b"); });
        // Loaded and released at once: it waits in the heap by the next Update.
        AssetManager::LoadAsset<TextAsset>("Kinds/text.txt")->completed([&](AssetRequest &) { calls.push_back("c"); });
        // Two releases cancel LoadText's reference and the one just taken, 1 + 1 - 2 = 0. The
        // request then waits for release, and its handler must stay silent.
        AssetManager::Release("Kinds/text.txt");
        AssetManager::Release("Kinds/text.txt");
    });
    AssetManager::Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    AssetManager::Update();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(c->RefCount(), 0);
}

TEST_F(AssetManagerTest, AReleaseBeforeCompletionRunsNoHandlerAndLeaksNoReference) {
    Ptr request = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    bool called = false;
    request->completed([&](AssetRequest &) { called = true; });
    // Releasing does not cancel the load: the count is zero while the catalog operation goes on to
    // its end.
    AssetManager::Release("Kinds/text.txt");
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(AssetContent::RunUntil([&] { return request->IsDone(); }));
    AssetContent::Tick(5);
    EXPECT_FALSE(called);
    // Taken back from the heap, it reports to its new owner only.
    int calls = 0;
    // The load takes the waiting request back, but the first handler is gone with its owner's
    // release; only the new one is called.
    AssetManager::LoadAsset<TextAsset>("Kinds/text.txt")->completed([&](AssetRequest &) { ++calls; });
    AssetManager::Update();
    EXPECT_FALSE(called);
    EXPECT_EQ(calls, 1);
    AssetManager::Release("Kinds/text.txt");
    AssetContent::Tick(600);
    EXPECT_FALSE(request->Handle.IsValid());
    // No bundle remains, so the load that finished after its release left no extra handle
    // reference behind.
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(AssetManagerTest, AFailedLoadCallsItsHandlersOnceAndIsReplacedByTheNextLoad) {
    // An unknown key does not throw here; the failure arrives through the request and its
    // handlers.
    Ptr failed = AssetManager::LoadAsset<TextAsset>("No/such.txt");
    int calls = 0;
    failed->completed([&](AssetRequest &r) {
        ++calls;
        EXPECT_FALSE(r.Succeed());
        EXPECT_FALSE(r.Result());
    });
    AssetContent::Tick(3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed->IsDone());
    EXPECT_EQ(failed->Error(), "Invalid key 'No/such.txt' for type TextAsset");
    // Failing does not drop the caller's reference, so a failed request needs a release like a
    // loaded one.
    EXPECT_EQ(failed->RefCount(), 1);
    // The failed request is found and counted, 1 to 2, although there is no asset to return. For
    // content still loading the same lookup takes no reference.
    EXPECT_EQ(AssetManager::TryGetAsset("No/such.txt", typeid(TextAsset)), nullptr);
    AssetManager::Release("No/such.txt"); // the lookup's reference
    EXPECT_EQ(failed->RefCount(), 1);

    // Loading it again replaces the failed request; the old one gives its handle back.
    OperationHandle oldHandle = failed->Handle;
    Ptr retry = AssetManager::LoadAsset<TextAsset>("No/such.txt");
    EXPECT_NE(retry, failed);
    // The replaced request is recycled at once, without the usual delay, and a different object
    // takes over its key.
    EXPECT_EQ(failed->RefCount(), -1);
    EXPECT_FALSE(oldHandle.IsValid());
    failed->DecRef(); // a late release by its first caller changes nothing
    EXPECT_EQ(retry->RefCount(), 1);
    AssetManager::Release("No/such.txt");
    AssetContent::Tick(600);
    EXPECT_FALSE(retry->Handle.IsValid());
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);
}

TEST_F(AssetManagerTest, ForcedReleaseDestroysCountedRequestsAndLeavesTheWaitingOnesToTheHeap) {
    Ptr text = LoadText("Kinds/config.asset");
    Ptr data = Loaded(AssetManager::LoadAsset("Kinds/config.asset", typeid(DataAssetContent)));
    // One key can hold several requests, one per type, and each has its own count.
    ASSERT_NE(text, data);
    EXPECT_FALSE(text->Succeed()); // the data asset is no text asset
    AssetManager::Release("Kinds/config.asset", typeid(TextAsset));
    EXPECT_EQ(text->RefCount(), 0);
    // A second reference, so that the forced release below has a counted request to destroy.
    AssetManager::LoadAsset("Kinds/config.asset", typeid(DataAssetContent));
    EXPECT_EQ(data->RefCount(), 2);

    // Without a type this covers every request under the key. The data request goes from 2
    // straight to -1, while the text request, already at zero, keeps its place in the heap.
    AssetManager::Release("Kinds/config.asset", true);
    EXPECT_EQ(data->RefCount(), -1);
    EXPECT_FALSE(data->Handle.IsValid());
    EXPECT_EQ(text->RefCount(), 0);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 1);
    // The one-type forced release leaves a waiting request alone too.
    AssetManager::Release("Kinds/config.asset", typeid(TextAsset), true);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 1);
    AssetContent::Tick(600);
    // The waiting request ends through its ordinary delay, and with it the bundle's last user.
    EXPECT_EQ(text->RefCount(), -1);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(AssetManagerTest, LookupsTakeAReferenceAndFailWithTheirMessages) {
    Ptr pending = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    // This lookup throws in both bad cases but with different messages: content still loading must
    // be loaded ahead of time, and a key without a location is not found.
    EXPECT_EQ(ThrownMessage([] { AssetManager::GetAsset("Kinds/text.txt", typeid(TextAsset)); }),
              "必须提前加载资源（Kinds/text.txt：zemra.TextAsset）");
    EXPECT_EQ(AssetManager::TryGetAsset("Kinds/text.txt", typeid(TextAsset)), nullptr);
    EXPECT_FALSE(AssetManager::TryGetAssets("Kinds/text.txt", typeid(TextAsset)));
    EXPECT_EQ(pending->RefCount(), 1); // the quiet lookup of loading content takes nothing
    EXPECT_EQ(ThrownMessage([] { AssetManager::GetAsset("Nowhere", typeid(TextAsset)); }),
              "未找到资源（Nowhere：zemra.TextAsset）");
    EXPECT_EQ(AssetManager::TryGetAsset("Nowhere", typeid(TextAsset)), nullptr);
    Loaded(pending);

    auto text = AssetManager::GetAsset<TextAsset>("Kinds/text.txt");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Text(), "plain text");
    EXPECT_EQ(pending->RefCount(), 2);
    auto listed = AssetManager::TryGetAssets("Kinds/text.txt", typeid(TextAsset));
    // Both lookups succeed now and each takes a reference, so the count goes from 1 to 3 and the
    // caller owes three releases.
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->size(), 1u);
    EXPECT_EQ(pending->RefCount(), 3);

    // A lookup of content waiting in the heap takes it back without a new handle reference.
    for (int i = 0; i < 3; ++i) AssetManager::Release("Kinds/text.txt");
    ASSERT_EQ(pending->RefCount(), 0);
    ASSERT_TRUE(AssetManager::GetAsset("Kinds/text.txt", typeid(TextAsset)));
    EXPECT_EQ(pending->RefCount(), 1);
    EXPECT_EQ(pending->Handle.ReferenceCount(), 1);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);

    // A key not loaded yet is loaded by its first location, and must be there at once.
    EXPECT_EQ(ThrownMessage([] { AssetManager::GetAsset("Items/a.txt", typeid(TextAsset)); }),
              "必须提前加载资源（Items/a.txt：zemra.TextAsset）");
    Ptr started = AssetManager::LoadAsset<TextAsset>("Items/a.txt");
    EXPECT_EQ(started->RefCount(), 2); // the lookup's load stays registered
}

TEST_F(AssetManagerTest, WrongTypeReleaseWarnsAndUnknownKeysAreIgnored) {
    auto lines = std::make_shared<LogLines>();
    Logger::SetLogger(lines);
    LoadText("Kinds/text.txt");
    Loaded(AssetManager::LoadAsset<Texture2D>("Kinds/image.png"));
    // A key that was never loaded is ignored in all three forms; the warning is kept for known
    // keys asked for with the wrong type.
    AssetManager::Release("Never/loaded");
    AssetManager::Release("Never/loaded", typeid(TextAsset));
    AssetManager::Release("Never/loaded", typeid(TextAsset), true);
    EXPECT_TRUE(lines->warnings.empty());

    LoadText("Kinds/image.png"); // filed as a (failed) text asset beside the texture
    // The key holds a texture and a text request but no sprite, so nothing is released.
    AssetManager::Release("Kinds/image.png", typeid(Sprite));
    // The first line names the type asked for, and one more line follows for each type actually
    // filed under the key.
    EXPECT_EQ(lines->warnings,
              (std::vector<std::string>{
                  "未找到要释放的资源（Kinds/image.png【Sprite】），卸载的资源类型传入错误，或者资源已被删除",
                  "    此地址（Kinds/image.png）加载的资源类型：Texture2D",
                  "    此地址（Kinds/image.png）加载的资源类型：TextAsset"}));
}

TEST_F(AssetManagerTest, StaticAndDynamicMapsKeepTheirContentApart) {
    // LoadAssets<T> defaults to static, LoadAssets(key, type) to dynamic.
    Ptr staticItems = Loaded(AssetManager::LoadAssets<TextAsset>("items"));
    ASSERT_EQ(staticItems->Results().size(), 2u);
    // The same key and type give a second request, because this overload files it in the other
    // map.
    Ptr dynamicItems = Loaded(AssetManager::LoadAssets("items", typeid(TextAsset)));
    EXPECT_NE(staticItems, dynamicItems);
    AssetManager::Release("items");
    // The plain release has already brought the dynamic request to zero, so the forced one leaves
    // it waiting at 0 and does not recycle it.
    AssetManager::Release("items", true);
    EXPECT_EQ(staticItems->RefCount(), 1);
    EXPECT_EQ(dynamicItems->RefCount(), 0);

    // A static load is not touched by a dynamic release; lookups find the static one first.
    Ptr text = LoadText("Kinds/text.txt", false);
    AssetManager::Release("Kinds/text.txt");
    // Even a forced release searches only the dynamic map, so the static request keeps its count.
    AssetManager::Release("Kinds/text.txt", typeid(TextAsset), true);
    EXPECT_EQ(text->RefCount(), 1);
    // Lookups do reach static content, and they count there as well: 1 becomes 2.
    ASSERT_TRUE(AssetManager::GetAsset("Kinds/text.txt", typeid(TextAsset)));
    EXPECT_EQ(text->RefCount(), 2);
    // Longer than the 600 tick delay, so a static request queued by mistake would be gone by now.
    AssetContent::Tick(700);
    EXPECT_TRUE(text->Succeed());
    EXPECT_TRUE(staticItems->Succeed());
}

TEST_F(AssetManagerTest, ReleaseAllRecyclesEverythingIncludingWhatWaitsForItsDelay) {
    Ptr dynamicText = LoadText("Kinds/text.txt");
    Ptr waiting = LoadText("Items/a.txt");
    Ptr staticItems = Loaded(AssetManager::LoadAssets<TextAsset>("items"));
    Ptr staticWaiting = LoadText("UI/local.txt", false);
    AssetManager::Release("Items/a.txt");
    // Release does not reach the static map, so the reference is given back on the request itself,
    // which queues it like any other.
    staticWaiting->DecRef();
    ASSERT_EQ(AssetManager::PendingReleaseCount(), 2);

    // Without the static content: its delayed release goes on.
    AssetManager::ReleaseAll();
    EXPECT_EQ(dynamicText->RefCount(), -1);
    EXPECT_EQ(waiting->RefCount(), -1);
    EXPECT_FALSE(waiting->Handle.IsValid());
    EXPECT_EQ(staticItems->RefCount(), 1);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 1);
    EXPECT_FALSE(CatalogSystem::IsBundleLoaded("kinds.bundle"));
    // The single dynamic item is gone, but the static request for the same label still holds the
    // bundle.
    EXPECT_TRUE(CatalogSystem::IsBundleLoaded("items.bundle"));

    // With true the static map is emptied too, along with its waiting release.
    AssetManager::ReleaseAll(true);
    EXPECT_EQ(staticItems->RefCount(), -1);
    EXPECT_EQ(staticWaiting->RefCount(), -1);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
    // Passes every old due time, to show that no leftover heap entry releases something a second
    // time.
    AssetContent::Tick(700);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
}

TEST_F(AssetManagerTest, CountsNeverGoNegativeAndEveryBundleUnloadsWithItsLastAsset) {
    // Six requests over three bundles: kinds, items and extra.
    std::vector<Ptr> requests = {LoadText("Kinds/text.txt"), LoadText("Items/a.txt"), LoadText("Items/b.txt"),
                                 Loaded(AssetManager::LoadAsset<Texture2D>("Kinds/image.png")),
                                 Loaded(AssetManager::LoadAssetBundle("extra.bundle")),
                                 Loaded(AssetManager::LoadTemplate("Kinds/enemy.prefab"))};
    // Gives this request a second reference; the template lookup below does the same for the
    // prefab.
    AssetManager::LoadAsset<TextAsset>("Items/a.txt");
    ASSERT_TRUE(AssetManager::GetTemplate("Kinds/enemy.prefab"));
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 3u);

    // More releases than references: counts stop at zero, then at the recycled -1.
    for (int round = 0; round < 3; ++round) {
        // The first round brings the single references to zero, the second does so for the two
        // doubled ones, and the third finds nothing left to take. No tick passes in between, so
        // all six fall due together.
        for (const auto &key : {"Kinds/text.txt", "Items/a.txt", "Items/b.txt"}) AssetManager::Release(key);
        AssetManager::Release<Texture2D>("Kinds/image.png");
        AssetManager::ReleaseAssetBundle("extra.bundle");
        AssetManager::ReleaseTemplate("Kinds/enemy.prefab");
        for (const auto &r : requests) EXPECT_GE(r->RefCount(), 0);
    }
    // Items stay while one of them waits; kinds while the image does.
    AssetContent::Tick(599);
    // The full set of bundles one tick before the end, and none after it: extra releases neither
    // shorten nor prolong the delay.
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 3u);
    AssetContent::Tick(1);
    for (const auto &r : requests) EXPECT_EQ(r->RefCount(), -1);
    EXPECT_EQ(CatalogSystem::LoadedBundleCount(), 0u);
    EXPECT_EQ(AssetManager::PendingReleaseCount(), 0);
}

TEST_F(AssetManagerTest, ReleaseSceneReportsOnlyTheSceneItReleased) {
    Ptr level = Loaded(AssetManager::LoadScene("Level", true));
    // Additive mode opens this scene beside Level, so both are valid at once and can unload
    // separately.
    Ptr menu = Loaded(AssetManager::LoadScene("Menu", true, LoadSceneMode::Additive));
    ASSERT_TRUE(level->SceneResult().IsValid());
    ASSERT_TRUE(menu->SceneResult().IsValid());
    std::vector<std::string> unloaded;
    // The callback is handed over now but runs when the scene really unloads, after the release
    // delay.
    AssetManager::ReleaseScene("Menu", [&](const Scene &scene) { unloaded.push_back(scene.name); });
    EXPECT_EQ(menu->RefCount(), 0);

    // Another scene unloading first does not fire it.
    AssetManager::Release("Level", true);
    AssetContent::Tick(5);
    EXPECT_FALSE(level->SceneResult().IsValid());
    EXPECT_TRUE(unloaded.empty());
    AssetContent::Tick(600);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Menu"}));
    // More frames, to show that the callback is not fired again.
    AssetContent::Tick(5);
    EXPECT_EQ(unloaded.size(), 1u);
}

TEST_F(AssetManagerTest, ReleaseSceneOfASceneStillLoadingWaitsForThatScene) {
    Ptr level = AssetManager::LoadScene("Level", true);
    std::vector<std::string> unloaded;
    // Released before the load has finished: the scene still opens, stays for its delay and is
    // then unloaded with the callback.
    AssetManager::ReleaseScene("Level", [&](const Scene &scene) { unloaded.push_back(scene.name); });
    ASSERT_TRUE(AssetContent::RunUntil([&] { return level->IsDone(); }));
    AssetContent::Tick(5);
    // The scene is valid although nobody holds a reference, because the delay is still running.
    ASSERT_TRUE(level->SceneResult().IsValid());
    AssetContent::Tick(600);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Level"}));
}

TEST_F(AssetManagerTest, LoadAssetAsyncCompletesOnSuccessAndOnFailure) {
    auto ok = AssetManager::LoadAssetAsync<TextAsset>("Kinds/text.txt");
    auto failed = AssetManager::LoadAssetAsync<TextAsset>("Missing.txt");
    // A failed load completes its task as well, so waiting for both cannot hang on the missing
    // key.
    ASSERT_TRUE(AssetContent::RunUntil([&] { return ok.IsCompleted() && failed.IsCompleted(); }));
    auto loaded = ok.Result();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.Asset->Text(), "plain text");
    EXPECT_TRUE(loaded.Error.empty());
    auto missing = failed.Result();
    EXPECT_FALSE(missing);
    // The failure comes back as a value: an empty result with the request's message, not an
    // exception.
    EXPECT_EQ(missing.Error, "Invalid key 'Missing.txt' for type TextAsset");

    // Content already there completes at once; the caller owns one reference per call.
    auto again = AssetManager::LoadAssetAsync<TextAsset>("Kinds/text.txt");
    EXPECT_TRUE(again.IsCompleted());
    auto record = AssetManager::LoadAssetAsync<test::SampleLoadConfig>("Kinds/config.asset");
    ASSERT_TRUE(AssetContent::RunUntil([&] { return record.IsCompleted(); }));
    EXPECT_EQ(record.Result().Asset->SceneLabel, "Level");
    Ptr request = AssetManager::LoadAsset<TextAsset>("Kinds/text.txt");
    // Two asynchronous loads of this key and the plain load above; the record belongs to another
    // key.
    EXPECT_EQ(request->RefCount(), 3);
}

TEST_F(AssetManagerTest, AThrowingHandlerIsLoggedAndTheDispatchGoesOn) {
    LogCapture log;
    Ptr a = LoadText("Items/a.txt");
    Ptr b = LoadText("Items/b.txt");
    // Dispatches earlier completions first, so that the single Update below runs only the handlers
    // added here.
    AssetContent::Tick();
    int calls = 0;
    // The throwing handler is first in line. The second handler of the same request and the one of
    // the other request must both still run, which makes 2.
    AssetManager::LoadAsset<TextAsset>("Items/a.txt")->completed([](AssetRequest &) { throw ZemraException("boom"); });
    a->completed([&](AssetRequest &) { ++calls; });
    AssetManager::LoadAsset<TextAsset>("Items/b.txt")->completed([&](AssetRequest &) { ++calls; });
    AssetManager::Update();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(log.Contains(LogLevel::Exception, "boom"));
    // Later completions are dispatched as usual.
    AssetManager::LoadAsset<TextAsset>("Items/a.txt")->completed([&](AssetRequest &) { ++calls; });
    AssetManager::Update();
    EXPECT_EQ(calls, 3);
}

TEST_F(AssetManagerTest, AVeryLongDelayDoesNotWrapRoundToAnImmediateRelease) {
    Ptr request = LoadText("Kinds/text.txt");
    request->DelayReleaseTick = std::numeric_limits<int32_t>::max();
    AssetManager::Release("Kinds/text.txt");
    // Adding the current tick to the largest int32 value would overflow, so the due time stops at
    // that value. A wrapped, negative time would already be past and release the content on the
    // next Update.
    EXPECT_EQ(request->ReleaseTick, std::numeric_limits<int32_t>::max());
    AssetContent::Tick(3);
    EXPECT_TRUE(request->Succeed());
}

TEST_F(AssetManagerTest, ASecondInitializeKeepsWhatTheOldMapsHeldUntilTheirReleaseFallsDue) {
    Ptr request = LoadText("Kinds/text.txt");
    AssetManager::Release("Kinds/text.txt");
    // Starts over with new maps while the old request still waits in the heap, which outlives
    // them.
    ASSERT_TRUE(_content.Initialize());
    EXPECT_FALSE(AssetManager::TryGetAssets("Kinds/text.txt", typeid(TextAsset))); // new maps
    // The entry queued before the second Initialize still comes due, so the handle is returned
    // although no map lists the request.
    AssetContent::Tick(600);
    EXPECT_EQ(request->RefCount(), -1);
    EXPECT_FALSE(request->Handle.IsValid());
}

TEST_F(AssetManagerTest, DebugInfoListsBothMaps) {
    // The debug output passes through Debugger, so it has to be enabled and set to a level that
    // lets the report through.
    Debugger::Enable = true;
    Debugger::SetDebuggerLevel(DebuggerLevel::Debug);
    LogCapture log;
    LoadText("Kinds/text.txt");
    LoadText("UI/local.txt", false);
    AssetManager::DebugInfo();
    auto lines = log.Messages(LogLevel::Info);
    // The whole report is one log message with line breaks inside, not a message per line.
    ASSERT_EQ(lines.size(), 1u);
    // Names the game, then the dynamic map, then the static one; under each path stand the type
    // and the handle with its status and reference count.
    EXPECT_EQ(lines[0], "当前游戏：Native\n"
                        "加载的【动态资源】\n"
                        "  资源路径：Kinds/text.txt\n"
                        "    Type: TextAsset\n"
                        "    Handle：名称: Kinds/text.txt, 状态: Succeeded，数量：1\n"
                        "加载的【静态资源】\n"
                        "  资源路径：UI/local.txt\n"
                        "    Type: TextAsset\n"
                        "    Handle：名称: UI/local.txt, 状态: Succeeded，数量：1");
}

TEST_F(AssetManagerTest, SwitchCacheMakesThePerGameFolderTheCacheForWriting) {
    auto lines = std::make_shared<LogLines>();
    Logger::SetLogger(lines);
    // Fetched before the switch, because the new folder's path is built from the default cache's.
    auto defaultCache = BundleCacheSet::DefaultCache();
    // Another cache registered beforehand, to see what the switch does with it.
    BundleCacheSet::AddCache((_content.dir / "stray").string());
    AssetManager::SwitchCache("Shooter");
    auto current = BundleCacheSet::CurrentCacheForWriting();
    EXPECT_EQ(current->Path(), defaultCache->Path() + "/Shooter");
    // The switch also creates the folder, so the cache can be written to at once.
    EXPECT_TRUE(std::filesystem::is_directory(current->Path()));
    // The default, the stray and the new cache would make three, so the switch does not keep them
    // all.
    EXPECT_EQ(BundleCacheSet::CacheCount(), 2);
    EXPECT_EQ(lines->logs, (std::vector<std::string>{"默认缓存目录：" + defaultCache->Path(),
                                                      "当前缓存目录：" + defaultCache->Path() + "/Shooter"}));
    AssetManager::SwitchCache("Shooter"); // already current: nothing
    EXPECT_EQ(lines->logs.size(), 2u);
}

} // namespace
} // namespace zemra
