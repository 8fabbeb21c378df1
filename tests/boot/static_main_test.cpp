/*
 * Boots the game end to end against a CDN on a loopback server and checks what the player sees,
 * what is requested and whether the launch follows. A test publishes the sample game, sets
 * preferences or takes something away, then calls Boot and steps frames until StaticMain hands out
 * a valid launch handle. The evidence is the server's request list, the log, the tips noted frame
 * by frame and the dialogs on screen. Publishing and settings come before Boot, and settings are
 * made again after a restart, because SetUp puts its defaults back.
 */
#include "boot_cdn.h"

#include "publisher/publisher.h"
#include "support/fake_sign_in_sdk.h"
#include "support/sample_project.h"
#include "support/web_steps.h"
#include "zemra/base/format.h"
#include "zemra/boot/auth_sdk_static.h"
#include "zemra/boot/bridge_initializer.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/hot_update_check_version.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/language_type.h"
#include "zemra/boot/load_on_demand_manager.h"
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
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/tasks/worker_pool.h"
#include "zemra/platform/toolkit/ui_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// The sample game published into the loopback CDN and the package, its "Launch" scene placing the
// Greeter behaviour of the hot-loaded code image; then the built-in boot scene, as a player's
// start-up loads it.
class StaticMainTest : public test::BootCdnTest {
public:
    // Also called by hand after Restart, so it must hold whatever a fresh process needs before
    // Boot. Version 1.2.0 equals the list's Max_ver, so by default the version check does not hold
    // the launch.
    void SetUp() override {
        BootCdnTest::SetUp();
        Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources");
        Application::SetVersion("1.2.0");
        Application::SetInternetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        SetConfig(true);
    }

    // Replaces the whole config, so a test that wants hot update off calls this again after SetUp
    // and before Boot. The Version given here is also the top folder of the published tree, as in
    // /1.0.0/ver.config.
    void SetConfig(bool hotUpdate) {
        auto config = std::make_shared<GameConstConfig>();
        config->IsDev = true;
        config->DevCDN = _server.Url("/");
        config->Version = "1.0.0";
        config->isHotUpdate = hotUpdate;
        GameConstConfigManager::SetConfig(config);
    }

    // A failed ASSERT in here returns from this helper only; the calling test runs on with the
    // failure recorded.
    void PublishSample() {
        JsonValue project = test::WriteSampleProject(_project.Path());
        // Written before the project is loaded, so that publishing picks the scene up. The
        // greeting comes back in the log line by which the first test knows the hot-loaded code
        // ran.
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

    // A new process with an empty persistent folder (the published tree and the server stay).
    void StartOnANewDevice() {
        // SetUp runs again to restore config, version and network for the new process, so a test
        // changes those after this call, not before. The persistent folder is emptied last, just
        // ahead of the boot.
        Restart();
        SetUp();
        fs::remove_all(_folders.Persistent());
        fs::create_directories(_folders.Persistent());
    }

    // Loads the boot scene and steps the frame that builds it (its first frames come after).
    StaticMain *Boot() {
        // Each boot records its own tips, so a test that boots several times can compare them one
        // boot at a time.
        _tips.clear();
        StaticMain::LoadBootScene();
        Engine::Step(1.0f / 60);
        // Held weakly because the boot scene, and StaticMain with it, is gone once the launch is
        // through; later reads go through _main.Get().
        _main = Engine::FindBehaviour<StaticMain>();
        EXPECT_TRUE(_main.Get()) << "the boot scene places StaticMain";
        return _main.Get();
    }

    // After each frame: the tip the boot UI shows, when it changed.
    void Observe() {
        // The UI and its text may not exist yet in the first frames, which are then skipped.
        // Repeats in a row collapse into one entry, but a tip that returns after another is noted
        // again: A, A, B, A gives A, B, A.
        auto *ui = Engine::FindBehaviour<HotUpdateUIPanelManager>();
        if (!ui || !ui->tipText) return;
        if (_tips.empty() || _tips.back() != ui->tipText->Text()) _tips.push_back(ui->tipText->Text());
    }

    // A boot text as the built-in table has it for `lang`.
    static std::string Translation(LanguageType lang, const std::string &key) {
        // Parsed on first use and shared by all later calls. It is read from the source tree, so
        // the expected text does not pass through the boot's own language lookup.
        static const JsonValue table =
            JsonValue::Parse(test::ReadFile(fs::path(ZEMRA_SOURCE_DIR) / "content/boot/HotUpdateLang.json"));
        return table.At(ToString(lang)).At(key).AsString();
    }

    // The bundles of the published tree: those the boot downloads, and the on-demand pack's.
    std::vector<fs::path> RemoteBundles() const {
        // Leaves out names containing "loadondemand_", so the sizes and request checks built on
        // this list cover what the boot itself must fetch.
        std::vector<fs::path> bundles;
        for (const auto &entry : fs::directory_iterator(_cdn / "1.0.0" / "h1" / "addressable"))
            if (entry.path().extension() == ".bundle" &&
                entry.path().filename().string().find("loadondemand_") == std::string::npos)
                bundles.push_back(entry.path());
        return bundles;
    }
    // Gives an empty path when no file matches, and fs::file_size then throws.
    fs::path PackBundle() const {
        for (const auto &entry : fs::directory_iterator(_cdn / "1.0.0" / "h1" / "addressable"))
            if (entry.path().filename().string().find("loadondemand_1") != std::string::npos) return entry.path();
        return {};
    }
    // Summed from the files on disk, which makes it an independent check on the size the boot UI
    // works out.
    int64_t RemoteBundleBytes() const {
        int64_t bytes = 0;
        for (const auto &bundle : RemoteBundles()) bytes += int64_t(fs::file_size(bundle));
        return bytes;
    }
    // Counts over the server's whole request list, which outlives a restart, so callers compare a
    // count from before with one from after. A request for the on-demand pack would count too.
    int BundleRequests() const {
        int count = 0;
        for (const auto &request : _server.Requests())
            if (request.path.ends_with(".bundle")) ++count;
        return count;
    }

    // Steps frames until the boot asked for "Launch"; the load's handle.
    OperationHandle StepUntilLaunch(double seconds = 30) {
        // Stays invalid if the time runs out, which is what the tests that expect no launch look
        // for.
        OperationHandle launch;
        test::StepUntil(
            [&] {
                Observe();
                // The handle is copied out while StaticMain still exists; the caller can go on
                // using it after the boot scene has ended.
                if (StaticMain *main = _main.Get()) launch = main->LaunchOperation();
                return launch.IsValid();
            },
            seconds);
        return launch;
    }

    // Matches any part of a message, so callers may give just the telling words.
    bool LogHas(const std::string &text) const {
        for (const auto &entry : _log.Entries())
            if (entry.message.find(text) != std::string::npos) return true;
        return false;
    }

    // Callers use the result unchecked, so call this only when the boot UI is up. Observe and
    // Shows look the UI up themselves, as they are polled from the first frames on.
    HotUpdateUIPanelManager *UI() const { return HotUpdateUIPanelManager::Instance(); }
    // Whether the boot UI is built and shows this dialog.
    static bool Shows(UIComponent *HotUpdateUIPanelManager::*dialog) {
        // The member pointer lets one helper serve all the dialogs. A UI not found or a dialog
        // field still null counts as not shown.
        auto *ui = Engine::FindBehaviour<HotUpdateUIPanelManager>();
        return ui && ui->*dialog && (ui->*dialog)->Visible();
    }
    // Requests for the files the update list names (not the list, not the catalog stage's bundles).
    int FileRequests() const {
        // The addressable folder is excluded because its bundles belong to the catalog stage;
        // without that, a retry of that stage would change this count.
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
        // Renaming to a sibling such as ver.config.aside keeps the content and works for a folder
        // as well as a file. It has to happen after publishing, which creates the file, and before
        // the boot, which looks for it.
        fs::path aside = away.string() + ".aside";
        fs::rename(away, aside);
        StaticMain *main = Boot();
        EXPECT_TRUE(test::StepUntil([&] { return Shows(&HotUpdateUIPanelManager::ErrorDialog); }));
        EXPECT_FALSE(main->LaunchOperation().IsValid());
        EXPECT_EQ(main->Passes(), 1);
        // Taken while the boot is stopped at the dialog, so a caller can tell whether the retry
        // fetched any of these files again.
        const int files = FileRequests();
        // Put back before the click, so that the second pass finds it.
        fs::rename(aside, away);
        UIInput::ClickPath("Main/ErrorDialog/btn");
        Engine::Step(0.5f);
        EXPECT_EQ(main->Passes(), 1) << "the retry waits a second";
        // Completes the second begun above (0.5 + 0.5); the short frame after it lets the new pass
        // show in the counter.
        Engine::Step(0.5f);
        Engine::Step(1.0f / 60);
        EXPECT_EQ(main->Passes(), 2);
        EXPECT_TRUE(StepUntilLaunch().IsValid()) << Errors();
        return files;
    }

    // Joins what was logged above Info level, to explain a failed expectation.
    std::string Errors() const {
        std::string text;
        for (const auto &entry : _log.Entries())
            if (entry.level != LogLevel::Info) text += entry.message + "\n";
        return text;
    }

    // Holds the sample project's sources, apart from the published tree in _cdn and the player's
    // folders in _folders.
    test::TempDir _project;
    WeakHandle<StaticMain> _main;
    std::vector<std::string> _tips;
};

TEST_F(StaticMainTest, AFirstBootRunsTheThreeStagesAndTheLaunchSceneRunsTheHotLoadedCode) {
    PublishSample();
    // Set ahead of the boot because the tip is compared with its English text below.
    PlayerPrefs::SetInt("LanguageType", static_cast<int>(LanguageType::EN));
    StaticMain *main = Boot();
    EXPECT_EQ(main->gameProgress, GameProgress::NeedVersionCheck);
    OperationHandle launch = StepUntilLaunch();
    ASSERT_TRUE(launch.IsValid()) << "the boot never asked for Launch";
    // The handle is valid as soon as the launch is asked for, so the load may still be running and
    // the boot UI is still there to read.
    EXPECT_EQ(UI()->tipText->Text(), "Waiting for other tasks");
    ASSERT_TRUE(test::StepUntil([&] { return launch.IsDone(); }));
    ASSERT_EQ(launch.Status(), OperationStatus::Succeeded) << launch.Error();
    // A finished load is not enough: the greeting and the end of the boot scene are checked only
    // after further frames have run.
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
    // The frame stepped inside Boot only builds the scene, so the objects can be looked up here,
    // but the language page is checked after the next step.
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
    // This count excludes the bundles; it covers the files named by the update list.
    const int files = FileRequests();
    EXPECT_GT(files, 0) << "the first boot fetched the files the package does not ship";
    // Unlike StartOnANewDevice, the persistent folder is kept, so the second boot finds what the
    // first one stored. The server's list keeps growing across the restart, so an equal count
    // means no new request.
    Restart();
    SetUp();
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid()) << _log.Entries().back().message;
    EXPECT_EQ(FileRequests(), files);
}

TEST_F(StaticMainTest, EveryTipShowsInTheSelectedLanguage) {
    PublishSample();
    for (LanguageType lang : {LanguageType::JA, LanguageType::DE, LanguageType::ZH_CN}) {
        SCOPED_TRACE(ToString(lang));
        StartOnANewDevice();
        PlayerPrefs::SetInt("LanguageType", static_cast<int>(lang));
        Boot();
        ASSERT_TRUE(StepUntilLaunch().IsValid()) << Errors();
        // Download tips carry changing sizes and cannot be compared whole. They are told apart by
        // the text before "{0}" in the translated pattern, and only counted, as their number
        // depends on timing.
        const std::string updating = Translation(lang, "更新中");
        std::vector<std::string> stages;
        int downloads = 0;
        for (const std::string &tip : _tips) {
            if (tip.starts_with(updating.substr(0, updating.find("{0}"))))
                ++downloads;
            else
                stages.push_back(tip);
        }
        // With the download tips taken out, the rest must be exactly these four in this order,
        // with none missing, repeated or left in another language.
        EXPECT_EQ(stages, (std::vector<std::string>{
                              Translation(lang, "获取最新代码信息中"), Translation(lang, "加载代码中"),
                              Translation(lang, "获取最新资源信息中"), Translation(lang, "等待其他任务中")}));
        EXPECT_GT(downloads, 0) << "an empty folder downloads the remote bundles";
    }
}

TEST_F(StaticMainTest, OnCarrierDataTheBundlesWaitForThePlayersConsent) {
    struct Case {
        const char *name;
        NetworkReachability network;
        bool asks;
    } cases[] = {
        {"wifi", NetworkReachability::ReachableViaLocalAreaNetwork, false},
        {"carrier", NetworkReachability::ReachableViaCarrierDataNetwork, true},
    };
    // Published once for both cases; each then starts with an empty persistent folder, so there
    // are bundles to fetch both times.
    PublishSample();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StartOnANewDevice();
        PlayerPrefs::SetInt("LanguageType", static_cast<int>(LanguageType::EN));
        // Must follow StartOnANewDevice, whose SetUp sets the network back to local area.
        Application::SetInternetReachability(c.network);
        const int bundlesBefore = BundleRequests();
        bool asked = false;
        Boot();
        OperationHandle launch;
        // Ends at whichever comes first, the dialog or the launch. On wifi the launch ends it with
        // asked still false; on carrier data the dialog does.
        ASSERT_TRUE(test::StepUntil([&] {
            Observe();
            asked = asked || Shows(&HotUpdateUIPanelManager::DownloadDialog);
            // Keeps the last handle if StaticMain has gone, rather than overwriting it with an
            // empty one.
            launch = _main.Get() ? _main.Get()->LaunchOperation() : launch;
            return asked || launch.IsValid();
        }));
        EXPECT_EQ(asked, c.asks);
        if (!c.asks) continue;
        // The factor turns bytes into units of 1,048,576, so 3,145,728 bytes read "3.00MB". The
        // total leaves the on-demand pack out, as the dialog must.
        const std::string size = FormatFixed(float(RemoteBundleBytes()) * 9.536743e-7f, 2) + "MB";
        EXPECT_EQ(UI()->downloadMsg->Text(), "An update of " + size + " must be downloaded. Continue on mobile data?");
        // Not answering is declining: nothing is fetched and the game does not start.
        for (int i = 0; i < 120; ++i) Engine::Step(1.0f / 60);
        EXPECT_EQ(BundleRequests(), bundlesBefore);
        EXPECT_FALSE(_main.Get()->LaunchOperation().IsValid());
        UIInput::ClickPath("Main/DownloadDialog/btn");
        ASSERT_TRUE(StepUntilLaunch().IsValid()) << Errors();
        EXPECT_FALSE(Shows(&HotUpdateUIPanelManager::DownloadDialog));
        EXPECT_GT(BundleRequests(), bundlesBefore);
    }
}

TEST_F(StaticMainTest, TheBundlesDownloadWithTheirProgressAndSizeShownAndOnDemandPacksAreSetAside) {
    PublishSample();
    PlayerPrefs::SetInt("LanguageType", static_cast<int>(LanguageType::EN));
    // The largest remote bundle arrives in pieces, so the progress moves between frames.
    fs::path largest;
    for (const auto &bundle : RemoteBundles())
        if (largest.empty() || fs::file_size(bundle) > fs::file_size(largest)) largest = bundle;
    // The route must stand before the boot asks for the bundle. It serves the same bytes as the
    // published file, so the size totals still hold.
    _server.Route("/1.0.0/h1/addressable/" + largest.filename().string(),
                  test::ServedResponse::Body(test::ReadFile(largest)).Drip(256, 0.01));
    Boot();
    std::vector<float> bar;
    OperationHandle launch;
    ASSERT_TRUE(test::StepUntil(
        [&] {
            Observe();
            // Sampled only while visible, so values from before the bar is shown do not enter the
            // order check below.
            if (auto *ui = Engine::FindBehaviour<HotUpdateUIPanelManager>();
                ui && ui->ProgressBar && ui->ProgressBar->Visible())
                bar.push_back(float(ui->ProgressBar->Value()));
            launch = _main.Get() ? _main.Get()->LaunchOperation() : launch;
            return launch.IsValid();
        },
        30))
        << Errors();
    const int64_t total = RemoteBundleBytes();
    // The on-demand pack is not part of this total, though it lies in the same remote folder.
    EXPECT_EQ(UI()->_needDownloadSize, total);
    const std::string mb = FormatFixed(float(total) * 9.536743e-7f, 2) + "MB";
    // The last tip is the one about waiting for other tasks; the one before it must show the
    // download complete, with both sizes equal.
    EXPECT_EQ(_tips.at(_tips.size() - 2), "Updating " + mb + " / " + mb) << "before the last tip";
    std::vector<std::string> steps; // the catalog stage's "progress 0.37" lines
    // Cuts the nine characters of "progress ", so "progress 0.37" leaves "0.37".
    for (const auto &entry : _log.Entries())
        if (entry.message.starts_with("progress ")) steps.push_back(entry.message.substr(9));
    ASSERT_FALSE(steps.empty());
    EXPECT_GT(steps.size(), 2u) << "the progress moved while the bundle arrived";
    // Comparing as text gives the numeric order here, because the values run from 0 to 1 with one
    // digit before the point: "0.37" sorts before "0.5" and "1.00".
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    // Ten frames are about 0.17 s, enough for the tween to finish before the exact value is
    // checked.
    for (int i = 0; i < 10; ++i) Engine::Step(1.0f / 60); // the bar's last 0.1 s tween
    EXPECT_FLOAT_EQ(UI()->ProgressBar->Value(), 1);
    // One request each: a bundle fetched twice would still give the right final size, so the count
    // is checked separately.
    for (const auto &bundle : RemoteBundles())
        EXPECT_EQ(_server.RequestCount("/1.0.0/h1/addressable/" + bundle.filename().string()), 1) << bundle;

    // The pack's bundle is filed for the game to fetch later, not downloaded.
    EXPECT_TRUE(LogHas("LoadOnDemandManager : new need download id : 1"));
    auto pack = LoadOnDemandManager::GetOnDemandById(1);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->state, LoadOnDemand::State::UnDownload);
    EXPECT_EQ(pack->TotalBytes, int64_t(fs::file_size(PackBundle())));
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/addressable/" + PackBundle().filename().string()), 0);
}

TEST_F(StaticMainTest, WithoutHotUpdateNoStageRunsAndTheLaunchFollowsTheVerdict) {
    PublishSample();
    // Overrides the config from SetUp, which has hot update on.
    SetConfig(false);
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    EXPECT_TRUE(LogHas("IsHotUpdate False"));
    // No request for ver.config shows the stages were skipped, while the single one for
    // appversion.json shows the version check still runs.
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 0);
    EXPECT_EQ(_server.RequestCount("/ForServer/appversion.json"), 1);
}

TEST_F(StaticMainTest, WithoutAVersionListTheLaunchStillFollows) {
    PublishSample();
    fs::remove(_cdn / "ForServer" / "appversion.json");
    // Set before Boot, so it is in place when the version check starts.
    HotUpdateCheckVersion::maxRetries = 1;
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::Run);
}

TEST_F(StaticMainTest, AFailedVersionStageIsRetried) {
    FailThenRetry(_cdn / "1.0.0" / "ver.config");
    // The failed request counts as well: one from the first pass, one from the retry. The update
    // list is asked for once, as the first pass never got that far.
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 2);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
}

TEST_F(StaticMainTest, AFailedCodeStageIsRetriedWithoutFetchingTheListAgain) {
    // The hotcode folder comes from the package, not the CDN, so this stage can fail while the
    // server has everything.
    const int files = FailThenRetry(fs::path(_folders.StreamingAssets()) / "hotcode");
    EXPECT_EQ(FileRequests(), files);
    EXPECT_EQ(_server.RequestCount("/1.0.0/ver.config"), 1);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/updateList.json"), 1);
}

TEST_F(StaticMainTest, AFailedCatalogStageIsRetriedWithoutRunningTheEarlierStagesAgain) {
    // Only the package's bundle list is taken away; the version and code stages have passed by
    // then, and the unchanged counts show that they do not run again.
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
    // The wait is expected to run out. The boot keeps stepping meanwhile, so the stages reach
    // their last tip and only the verdict holds the launch back.
    EXPECT_FALSE(StepUntilLaunch(5).IsValid());
    EXPECT_EQ(UI()->tipText->Text(), HotUpdateLanauage::Text("等待其他任务中")) << "the stages went on";
    UIInput::ClickPath("Main/UpdateAppDialog/cancel_btn");
    EXPECT_TRUE(StepUntilLaunch().IsValid());
}

TEST_F(StaticMainTest, AStopVerdictNeverLaunches) {
    PublishSample();
    Application::SetVersion("0.9.0"); // a blocked version
    StaticMain *main = Boot();
    // Ten seconds without a launch; unlike the skip verdict, no dialog button is pressed here to
    // let the player in.
    EXPECT_FALSE(StepUntilLaunch(10).IsValid());
    EXPECT_EQ(main->gameProgress, GameProgress::ForbidRunGame);
    EXPECT_EQ(HotUpdateCheckVersion::VersionCheck, VersionCheckType::StopVersion);
}

TEST_F(StaticMainTest, TheSignInFetchIsNotWaitedForAndItsFailureStopsNothing) {
    test::FakeSignInProvider failing("", false, "no sign-in service");
    PublishSample();
    Boot();
    ASSERT_TRUE(StepUntilLaunch().IsValid());
    // The launch may come before the sign-in call has finished, so the workers are drained and one
    // more frame is stepped before its outcome is checked.
    WorkerPool::WaitIdle();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(AuthSdkStatic::Auth, nullptr);
    EXPECT_TRUE(LogHas("no sign-in service"));
}

TEST_F(StaticMainTest, TheStoredPlayerIdReachesTheHotUpdateManager) {
    PublishSample();
    // Stored before the boot, as an earlier session would have left it; one frame after the scene
    // is built, the manager must hold it.
    PlayerPrefs::SetString(HotUpdateConstConfig::LocalOpenIdKey, "player-7");
    Boot();
    Engine::Step(1.0f / 60);
    EXPECT_EQ(HotUpdateManager::Instance()->OpenId, "player-7");
}

} // namespace
} // namespace zemra
