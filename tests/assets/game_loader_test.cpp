/*
 * Checks how a game's assets are loaded from a configuration, from the plain GameLoader up to the
 * BaseLoader behaviour with its hooks. GameContent builds real bundles, serves them from a
 * loopback server and initializes AssetManager over them, so loads take the same path as
 * downloaded content. Nothing moves by itself: RunUntil steps the engine and updates AssetManager
 * until a condition holds. TestLoader writes each hook it receives into a journal, and the tests
 * compare that journal to check the order of the calls.
 */
#include "zemra/assets/game_loader.h"

#include "content-builder/content_builder.h"
#include "support/content_tree.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/assets/base_loader.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/toolkit/ui_panel.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

namespace fs = std::filesystem;
using test::LoopbackServer;
using test::StepUntil;
using test::TempDir;
using test::WriteFile;

// A game's content: its load configuration under the key "GameLoadConfig" and the items it names,
// in remote bundles served by a loopback server.
class GameContent {
public:
    // Takes the LoadConfigs value as JSON text, which is pasted into the asset unchanged and so
    // must be a complete array. A bad description or a failed build throws, because gtest's ASSERT
    // macros cannot be used in a constructor.
    explicit GameContent(const std::string &loadConfigs) {
        fs::path content = dir / "content";
        fs::create_directories(content / "Game");
        fs::create_directories(content / "Items");
        WriteFile(content / "Game" / "GameLoadConfig.asset",
                  R"({"class": "GameLoadConfig", "fields": {"Name": "Shop", "SceneLabel": "Level", "LoadConfigs": )" +
                      loadConfigs + "}}");
        // A text asset with an address of its own: its key exists, but what it names is not a
        // GameLoadConfig.
        WriteFile(content / "Game" / "NotAConfig.txt", "plain text");
        for (int i = 0; i < 6; ++i) WriteFile(content / "Items" / ("item" + std::to_string(i) + ".txt"), std::string(2000, 'x'));
        std::string error;
        auto description = ContentDescription::Parse(R"({"groups": [
            {"name": "game", "include": ["Game/*"], "remote": true,
             "addresses": {"Game/GameLoadConfig.asset": "GameLoadConfig", "Game/NotAConfig.txt": "NotAConfig"}},
            {"name": "items", "include": ["Items/*"], "remote": true, "labels": ["items"]}]})",
                                                     &error);
        if (!description) throw std::runtime_error(error);
        auto build = ContentBuilder::Build(content.string(), *description, (dir / "out").string());
        if (!build.succeeded) throw std::runtime_error(build.error);
        server.ServeFolder(dir / "out" / "cdn");
        // The three paths are set before Initialize, which reads the catalog through them. The
        // package comes from the build output, while the remote bundles come from the server.
        CatalogPaths::Set("StreamingAssets", (dir / "out" / "package").string());
        CatalogPaths::Set("Persistent", (dir / "persistent").string());
        CatalogPaths::Set("RemoteLoadPath", server.Url("/addressable"));
        OperationHandle init = AssetManager::Initialize("Native");
        StepUntil([&] { return init.IsDone(); });
        EXPECT_EQ(init.Status(), OperationStatus::Succeeded) << init.Error();
    }
    // AssetManager is updated before the condition is tested, so a load that finishes in this step
    // is seen at once. The result is false when the time runs out first.
    static bool RunUntil(const std::function<bool()> &condition, double seconds = 20) {
        return StepUntil(
            [&] {
                AssetManager::Update();
                return condition();
            },
            seconds);
    }
    // Declared before server, so the server is destroyed before the folder it serves from.
    TempDir dir;
    LoopbackServer server;
};

// One entry that loads the six item files by their label; asset type 2 is TextAsset, as the next
// test shows.
const char *kItems = R"([{"Label": "items", "AssetType": 2, "MultiAsset": true}])";

// The fields are label, releasable, asset type number and multi-asset, in that order. Number 2
// maps to TextAsset, while 999 has no type and leaves AssetType empty rather than failing. Two
// calls return separate lists, so changing one does not change the other.
TEST(GameLoadConfigTest, ConfigsAreNewListsOfTheManagersTypes) {
    GameLoadConfig config;
    config.LoadConfigs = {{"items", false, 2, true}, {"odd", true, 999, false}};
    auto a = config.Configs(), b = config.Configs();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_NE(&a[0], &b[0]);
    EXPECT_EQ(a[0].Label, "items");
    EXPECT_FALSE(a[0].Releasable);
    EXPECT_EQ(a[0].AssetType, AssetManager::GetAssetType(AssetType::TextAsset));
    EXPECT_FALSE(a[1].AssetType.has_value());
    EXPECT_FALSE(a[1].MultiAsset);
}

// The asset run and the two extra steps each count as one third of the progress. Step 0 finishes
// at once and step 1 is held back, which stops the loader at 2/3 until the test calls the stored
// continuation.
TEST(GameLoaderTest, AssetsThenExtraStepsWithOneProgressOverTheLoopbackServer) {
    GameContent content(kItems);
    GameLoader loader;
    AssetLoadConfig items;
    items.Label = "items";
    items.AssetType = AssetManager::GetAssetType(AssetType::TextAsset);
    loader.AddAssetLoadConfig(items);
    std::function<void()> secondStep;
    std::vector<std::string> journal;
    loader.AddExtraLoader([&](std::function<void()> next) {
        journal.push_back("step 0");
        next();
        next(); // a second call does not skip the next step
    });
    loader.AddExtraLoader([&](std::function<void()> next) {
        journal.push_back("step 1");
        secondStep = std::move(next);
    });
    std::vector<float> progress;
    loader.StartLoad([&] { journal.push_back("complete"); });
    // Progress is sampled on each engine step, so that the loop below can check that it never goes
    // backwards.
    ASSERT_TRUE(GameContent::RunUntil([&] {
        progress.push_back(loader.PercentComplete());
        return secondStep != nullptr;
    }));
    EXPECT_EQ(journal, (std::vector<std::string>{"step 0", "step 1"}));
    EXPECT_FLOAT_EQ(loader.PercentComplete(), 2.0f / 3); // the assets and one step of two
    for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    EXPECT_FALSE(loader.IsLoadCompleted());
    // The last continuation runs the completion callback before it returns, so no further step is
    // needed.
    secondStep();
    EXPECT_EQ(journal.back(), "complete");
    EXPECT_FLOAT_EQ(loader.PercentComplete(), 1);
}

// No asset carries this label, so the asset run has nothing to deliver. The completion must still
// come, or a game would wait on its loading screen forever.
TEST(GameLoaderTest, WithoutStepsTheCompletionFollowsTheAssetRunEvenAFailedOne) {
    GameContent content(kItems);
    GameLoader loader;
    AssetLoadConfig missing;
    missing.Label = "nothing here";
    missing.AssetType = AssetManager::GetAssetType(AssetType::TextAsset);
    loader.AddAssetLoadConfig(std::vector<AssetLoadConfig>{missing});
    bool complete = false;
    loader.StartLoad([&] { complete = true; });
    EXPECT_TRUE(GameContent::RunUntil([&] { return complete; }));
}

// Records the hooks in call order and lets a test choose when the SDK is ready and how a version
// error is answered.
class TestLoader : public BaseLoader {
public:
    std::vector<std::string> journal;
    std::function<void()> sdk;
    bool deferSdk = false;
    bool answerCheckVersionError = false;

protected:
    void InitSDK(std::function<void()> done) override {
        // Keeping done leaves the SDK pending until the test calls sdk(); otherwise it is ready at
        // once.
        if (deferSdk)
            sdk = std::move(done);
        else
            done();
    }
    void OnInit(UIComponent *ui) override { journal.push_back(ui ? "OnInit ui" : "OnInit"); }
    void OnShow() override { journal.push_back("OnShow"); }
    void OnHide() override { journal.push_back("OnHide"); }
    void OnCheckVersion() override { journal.push_back("OnCheckVersion"); }
    bool OnCheckVersionError() override {
        journal.push_back("OnCheckVersionError");
        return answerCheckVersionError;
    }
    void OnGetGameVersion(const std::string &v) override { journal.push_back("OnGetGameVersion " + v); }
    void OnUpdateCatalog() override { journal.push_back("OnUpdateCatalog"); }
    void OnUpdateCatalogError() override { journal.push_back("OnUpdateCatalogError"); }
    // The size comes from the updater's TotalBytes, and the false returned here becomes the answer
    // of OnUpdateCallback.
    bool OnWaitDownload(int64_t size) override {
        journal.push_back("OnWaitDownload " + std::to_string(size));
        return false;
    }
    void OnUpdateSucceed() override { journal.push_back("OnUpdateSucceed"); }
    void OnUpdateFailed() override { journal.push_back("OnUpdateFailed"); }
    void OnStartLoadResources() override { journal.push_back("OnStartLoadResources"); }
    void OnLoadResourceComplete() override { journal.push_back("OnLoadResourceComplete"); }
    void OnLoadResourceFailed() override { journal.push_back("OnLoadResourceFailed"); }
};

// Each status leads to at most one hook. CheckVersionError and WaitDownload pass on what their
// hook returns, and the other statuses in the table answer true, with or without a hook.
// UpdateSucceed also starts the load, so it is driven in the next test.
TEST(BaseLoaderTest, TheStatusCallbackAnswersEveryUpdaterStatus) {
    auto *loader = SceneObject::Create("Loader")->AddBehaviour<TestLoader>();
    AssetUpdater updater;
    updater.GameVersion = "1.2.3";
    updater.TotalBytes = 4096;
    // The loader is given a pointer to this local, which has to outlive the callbacks below: the
    // version and the size are read from it.
    loader->SetUpdater(&updater);
    LogCapture log;
    using S = AssetUpdater::Status;
    struct Case {
        S status;
        bool answer;
        std::string hook;
    } cases[] = {
        {S::None, true, ""},
        {S::CheckVersion, true, "OnCheckVersion"},
        {S::CheckVersionError, false, "OnCheckVersionError"},
        {S::GameVersion, true, "OnGetGameVersion 1.2.3"},
        {S::UpdateCatalog, true, "OnUpdateCatalog"},
        {S::WaitDownload, false, "OnWaitDownload 4096"},
        {S::Downloading, true, ""},
        {S::UpdateFailed, true, "OnUpdateFailed"},
        {S::CatalogError, true, "OnUpdateCatalogError"},
    };
    for (const auto &c : cases) {
        loader->journal.clear();
        EXPECT_EQ(loader->OnUpdateCallback(c.status), c.answer) << ToString(c.status);
        // An empty hook name stands for an empty journal, not for a journal holding an empty
        // string.
        EXPECT_EQ(loader->journal, c.hook.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.hook});
        EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("OnUpdateCallback ") + ToString(c.status)));
    }
    loader->answerCheckVersionError = true;
    EXPECT_TRUE(loader->OnUpdateCallback(S::CheckVersionError));
}

// Completion needs two signals, the loaded resources and the ready SDK, and fires when the second
// one arrives. Here the resources come first, so completed stays 0 until sdk() is called. A
// further LoadComplete does not fire it again but hides and disables the loader.
TEST(BaseLoaderTest, AConfigurationFromTheCatalogIsLoadedAndHandedOverOnceTheSdkIsReady) {
    GameContent content(kItems);
    auto *object = SceneObject::Create("Loader");
    auto *loader = object->AddBehaviour<TestLoader>();
    // Set before Init, so that InitSDK keeps its continuation whenever it is called.
    loader->deferSdk = true;
    loader->Init();
    EXPECT_TRUE(object->IsPersistent());
    int completed = 0;
    loader->Show("Shop", nullptr, [&] { ++completed; });
    EXPECT_TRUE(loader->OnUpdateCallback(AssetUpdater::Status::UpdateSucceed));
    ASSERT_TRUE(GameContent::RunUntil(
        [&] { return !loader->journal.empty() && loader->journal.back() == "OnLoadResourceComplete"; }));
    EXPECT_EQ(loader->journal, (std::vector<std::string>{"OnInit", "OnShow", "OnUpdateSucceed", "OnStartLoadResources",
                                                         "OnLoadResourceComplete"}));
    EXPECT_EQ(completed, 0); // the SDK is not ready yet
    loader->sdk();
    EXPECT_EQ(completed, 1);
    loader->LoadComplete(); // a third signal hides the loader
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(loader->journal.back(), "OnHide");
    EXPECT_FALSE(loader->Enabled());
    EXPECT_TRUE(AssetManager::TryGetAssets("items", typeid(TextAsset)).has_value());
    loader->Release();
}

TEST(BaseLoaderTest, AnEmptyConfigurationCompletesAtOnceAndAMissingOneIsAnError) {
    GameContent content("[]");
    auto *loader = SceneObject::Create("Loader")->AddBehaviour<TestLoader>();
    loader->Init();
    int completed = 0;
    loader->Show("Shop", nullptr, [&] { ++completed; });
    // Starts the load directly, without an updater reporting success first.
    loader->StartLoad();
    ASSERT_TRUE(GameContent::RunUntil([&] { return completed == 1; }));

    LogCapture log;
    loader->GameLoadConfigKey = "NotAConfig";
    loader->StartLoad();
    // The condition never holds, so this simply runs the engine for half a second to let the load
    // fail and log.
    GameContent::RunUntil([] { return false; }, 0.5);
    bool reported = false;
    // One matching entry is enough; the capture began after the first load, so only messages from
    // the second can match.
    for (const auto &entry : log.Entries()) reported |= entry.message.find("游戏需要配置GameLoadConfig") != std::string::npos;
    EXPECT_TRUE(reported);
}

} // namespace
} // namespace zemra
