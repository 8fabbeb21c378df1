#include "boot_cdn.h"

#include "publisher/publisher.h"
#include "support/fake_sign_in_sdk.h"
#include "support/sample_project.h"
#include "support/web_steps.h"
#include "zemra/boot/auth_sdk_static.h"
#include "zemra/boot/bridge_initializer.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/hot_update_check_version.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/language_type.h"
#include "zemra/boot/splash_panel.h"
#include "zemra/boot/static_bg_panel.h"
#include "zemra/boot/static_main.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/tasks/worker_pool.h"
#include "zemra/platform/toolkit/ui_input.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// The sample game published into the loopback CDN and the package, its "Launch" scene placing the
// Greeter behaviour of the hot-loaded code image; then the built-in boot scene, as a player's
// start-up loads it.
class StaticMainTest : public test::BootCdnTest {
public:
    void SetUp() override {
        BootCdnTest::SetUp();
        Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources");
        Application::SetVersion("1.2.0");
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        SetConfig(true);
    }

    void SetConfig(bool hotUpdate) {
        auto config = std::make_shared<GameConstConfig>();
        config->IsDev = true;
        config->DevCDN = _server.Url("/");
        config->Version = "1.0.0";
        config->isHotUpdate = hotUpdate;
        GameConstConfigManager::SetConfig(config);
    }

    void PublishSample() {
        JsonValue project = test::WriteSampleProject(_project.Path());
        test::WriteFile(_project / "content/Scenes/Launch.scene",
                        R"({"name": "Launch", "objects": [{"name": "Root",
                            "behaviours": [{"type": "Greeter", "fields": {"greeting": "hi from the hot code"}}]}]})");
        std::string error;
        auto loaded = PublishProject::Load(test::WriteProject(_project.Path(), project).string(), &error);
        ASSERT_TRUE(loaded) << error;
        PublishOptions options;
        options.out = _cdn.Path().string();
        options.package = _folders.StreamingAssets();
        auto result = Publisher::Publish(*loaded, options);
        ASSERT_TRUE(result.ok) << result.error;
    }

    // Loads the boot scene and steps the frame that builds it (its first frames come after).
    StaticMain *Boot() {
        StaticMain::LoadBootScene();
        Engine::Step(1.0f / 60);
        _main = Engine::FindBehaviour<StaticMain>();
        EXPECT_TRUE(_main.Get()) << "the boot scene places StaticMain";
        return _main.Get();
    }

    // Steps frames until the boot asked for "Launch"; the load's handle.
    OperationHandle StepUntilLaunch(double seconds = 30) {
        OperationHandle launch;
        test::StepUntil(
            [&] {
                if (StaticMain *main = _main.Get()) launch = main->LaunchOperation();
                return launch.IsValid();
            },
            seconds);
        return launch;
    }

    bool LogHas(const std::string &text) const {
        for (const auto &entry : _log.Entries())
            if (entry.message.find(text) != std::string::npos) return true;
        return false;
    }

    HotUpdateUIPanelManager *UI() const { return HotUpdateUIPanelManager::Instance(); }
    // Whether the boot UI is built and shows this dialog.
    static bool Shows(UIComponent *HotUpdateUIPanelManager::*dialog) {
        auto *ui = Engine::FindBehaviour<HotUpdateUIPanelManager>();
        return ui && ui->*dialog && (ui->*dialog)->Visible();
    }
    // Requests for the files the update list names (not the list, not the catalog stage's bundles).
    int FileRequests() const {
        int count = 0;
        for (const auto &request : _server.Requests())
            if (request.path.starts_with("/1.0.0/h1/") && request.path != "/1.0.0/h1/updateList.json" &&
                !request.path.starts_with("/1.0.0/h1/addressable/"))
                ++count;
        return count;
    }

    // A stage fails because `away` (a file or folder it needs) is missing: the retry dialog shows,
    // the file comes back, the player retries, and after one second only the failed stage and
    // those after it run again.
    // Returns the file requests made before the retry.
    int FailThenRetry(const fs::path &away) {
        PublishSample();
        fs::path aside = away.string() + ".aside";
        fs::rename(away, aside);
        StaticMain *main = Boot();
        EXPECT_TRUE(test::StepUntil([&] { return Shows(&HotUpdateUIPanelManager::ErrorDialog); }));
        EXPECT_FALSE(main->LaunchOperation().IsValid());
        EXPECT_EQ(main->Passes(), 1);
        const int files = FileRequests();
        fs::rename(aside, away);
        UIInput::ClickPath("Main/ErrorDialog/btn");
        Engine::Step(0.5f);
        EXPECT_EQ(main->Passes(), 1) << "the retry waits a second";
        Engine::Step(0.5f);
        Engine::Step(1.0f / 60);
        EXPECT_EQ(main->Passes(), 2);
        EXPECT_TRUE(StepUntilLaunch().IsValid()) << Errors();
        return files;
    }

    std::string Errors() const {
        std::string text;
        for (const auto &entry : _log.Entries())
            if (entry.level != LogLevel::Info) text += entry.message + "\n";
        return text;
    }

    test::TempDir _project;
    WeakHandle<StaticMain> _main;
};

TEST_F(StaticMainTest, AFirstBootRunsTheThreeStagesAndTheLaunchSceneRunsTheHotLoadedCode) {
    PublishSample();
    PlayerPrefs::SetInt("LanguageType", static_cast<int>(LanguageType::EN));
    StaticMain *main = Boot();
    EXPECT_EQ(main->gameProgress, GameProgress::NeedVersionCheck);
    OperationHandle launch = StepUntilLaunch();
    ASSERT_TRUE(launch.IsValid()) << "the boot never asked for Launch";
    EXPECT_EQ(UI()->tipText->Text(), "Waiting for other tasks");
    ASSERT_TRUE(test::StepUntil([&] { return launch.IsDone(); }));
    ASSERT_EQ(launch.Status(), OperationStatus::Succeeded) << launch.Error();
    Engine::Step(1.0f / 60);
    Engine::Step(1.0f / 60);
    EXPECT_TRUE(LogHas("IsHotUpdate True"));
    EXPECT_TRUE(LogHas("加载dll TestGood.so"));
    EXPECT_TRUE(LogHas("Greeter on Root says hi from the hot code"));
    EXPECT_FALSE(_main.Get()) << "the boot scene ends with the launch";
    EXPECT_EQ(HotUpdateManager::PatchedAOTAssemblyList,
              (std::vector<std::string>{"Zemra.so", "Zemra.Tasks.Catalog.so", "Zemra.SignIn.so", "Zemra.Store.so"}));
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
}

TEST_F(StaticMainTest, TheBootSceneSetsTheBackgroundUpBeforeTheBootUIPicksItsLanguagePage) {
    PublishSample();
    PlayerPrefs::SetInt("LanguageType", static_cast<int>(LanguageType::EN));
    Boot();
    for (const char *name : {"StaticBgPanel", "SplashPanel", "BridgeInitializer", "StaticMain"})
        EXPECT_TRUE(SceneObject::Find(name)) << name;
    EXPECT_TRUE(Engine::FindBehaviour<SplashPanel>());
    EXPECT_TRUE(Engine::FindBehaviour<BridgeInitializer>());
    Engine::Step(1.0f / 60); // the first frames, in the scene's order
    ASSERT_TRUE(StaticBgPanel::I && StaticBgPanel::I->Language);
    EXPECT_EQ(StaticBgPanel::I->Language->SelectedIndex(), 2) << "the EN page, not the neutral one";
    EXPECT_TRUE(LogHas("Error calling Bridge INIT: ")) << "no bridge here; the boot goes on";
    EXPECT_TRUE(StepUntilLaunch().IsValid());
}

TEST_F(StaticMainTest, ASecondBootWithTheSameFolderDownloadsNothing) {
    PublishSample();
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    const int files = FileRequests();
    EXPECT_GT(files, 0) << "the first boot fetched the files the package does not ship";
    Restart();
    SetUp();
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid()) << _log.Entries().back().message;
    EXPECT_EQ(FileRequests(), files);
}

TEST_F(StaticMainTest, WithoutHotUpdateNoStageRunsAndTheLaunchFollowsTheVerdict) {
    PublishSample();
    SetConfig(false);
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    EXPECT_TRUE(LogHas("IsHotUpdate False"));
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 0);
    EXPECT_EQ(_server.RequestCount("/ForServer/appversion.json"), 1);
}

TEST_F(StaticMainTest, WithoutAVersionListTheLaunchStillFollows) {
    PublishSample();
    fs::remove(_cdn / "ForServer" / "appversion.json");
    HotUpdateCheckVersion::maxRetries = 1;
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::Run);
}

TEST_F(StaticMainTest, AFailedVersionStageIsRetried) {
    FailThenRetry(_cdn / "1.0.0" / "ver.config");
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 2);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
}

TEST_F(StaticMainTest, AFailedCodeStageIsRetriedWithoutFetchingTheListAgain) {
    const int files = FailThenRetry(fs::path(_folders.StreamingAssets()) / "hotcode");
    EXPECT_EQ(FileRequests(), files);
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 1);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
}

TEST_F(StaticMainTest, AFailedCatalogStageIsRetriedWithoutRunningTheEarlierStagesAgain) {
    const int files = FailThenRetry(fs::path(_folders.StreamingAssets()) / "addressable" / "bundleList.json");
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 1);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
    EXPECT_EQ(FileRequests(), files);
}

TEST_F(StaticMainTest, ASkipVerdictHoldsTheLaunchUntilThePlayerEntersTheGame) {
    PublishSample();
    Application::SetVersion("1.1.0"); // older than Max_ver 1.2.0
    StaticMain *main = Boot();
    ASSERT_TRUE(test::StepUntil([&] { return Shows(&HotUpdateUIPanelManager::UpdateAppDialog); }));
    EXPECT_EQ(main->gameProgress, GameProgress::ForbidRunGame);
    EXPECT_FALSE(StepUntilLaunch(5).IsValid());
    EXPECT_EQ(UI()->tipText->Text(), HotUpdateLanauage::Text("等待其他任务中")) << "the stages went on";
    UIInput::ClickPath("Main/UpdateAppDialog/cancel_btn");
    EXPECT_TRUE(StepUntilLaunch().IsValid());
}

TEST_F(StaticMainTest, AStopVerdictNeverLaunches) {
    PublishSample();
    Application::SetVersion("0.9.0"); // a blocked version
    StaticMain *main = Boot();
    EXPECT_FALSE(StepUntilLaunch(10).IsValid());
    EXPECT_EQ(main->gameProgress, GameProgress::ForbidRunGame);
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::StopVersion);
}

TEST_F(StaticMainTest, TheSignInFetchIsNotWaitedForAndItsFailureStopsNothing) {
    test::FakeSignInProvider failing("", false, "no sign-in service");
    PublishSample();
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(AuthSdkStatic::Auth, nullptr);
    EXPECT_TRUE(LogHas("no sign-in service"));
}

TEST_F(StaticMainTest, TheStoredPlayerIdReachesTheHotUpdateManager) {
    PublishSample();
    PlayerPrefs::SetString(HotUpdateConstConfig::LocalOpenIdKey, "player-7");
    Boot();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(HotUpdateManager::Instance()->OpenId, "player-7");
}

} // namespace
} // namespace zemra
