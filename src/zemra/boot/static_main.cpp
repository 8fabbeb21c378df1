#include "zemra/boot/static_main.h"

#include "zemra/base/format.h"
#include "zemra/boot/auth_sdk_static.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/hot_update_user_operation.h"
#include "zemra/boot/initialize_catalog_request.h"
#include "zemra/boot/initialize_code_request.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <algorithm>

namespace zemra {
namespace {
// Runs during static initialisation for its side effect; the bool only gives the lambda a place to
// run.
const bool registered = [] {
    BehaviourTypes::Register<StaticMain>("StaticMain");
    return true;
}();
} // namespace

std::string ToString(GameProgress progress) {
    switch (progress) {
    case GameProgress::NeedVersionCheck: return "NeedVersionCheck";
    case GameProgress::ForbidRunGame: return "ForbidRunGame";
    case GameProgress::CanRunGame: return "CanRunGame";
    }
    return "?";
}

std::vector<std::string> StaticMain::BuildAotAssemblyList() {
    // Hot code is built against the framework module; the task, sign-in and store layers come
    // from FixAot.
    return {std::string(FindAotModule("Zemra")->fileName)};
}

std::shared_ptr<SceneOperation> StaticMain::LoadBootScene() {
    std::optional<SceneDescription> scene = Resources::LoadScene(BootScene);
    if (!scene)
        throw ZemraException(std::string("StaticMain: the boot scene '") + BootScene +
                             ".scene' is missing or broken in " + Resources::Folder());
    return SceneManager::LoadScene(*scene);
}

void StaticMain::OnFirstFrame() { StartRoutine(StartSequence()); }

void StaticMain::ChangeTips(const std::string &text) {
    // The text is both the lookup key and the fallback, so one without a translation is shown as
    // it stands.
    HotUpdateUIPanelManager::Instance()->ChangeTips(HotUpdateLanauage::Get(text).value_or(text));
}

Task<> StaticMain::StartSequence() {
    AuthSdkStatic::FetchDefaultInstance(); // nobody waits for it
    StringPlayerPreSaveData &openId = HotUpdateConstConfig::CreateLocalOpenId();
    // The panel manager and the language data are set up before the first ChangeTips, which uses
    // both.
    HotUpdateUIPanelManager::Instance()->Init();
    HotUpdateLanauage::LoadLanguage();
    ChangeTips("获取设备信息中");
    // Not awaited, so the gate and the stages go on side by side.
    StartRoutine(HotUpdateCheckVersion::InitAppVersionConfig());
    ChangeTips("获取最新代码信息中");

    std::vector<std::string> patched = BuildAotAssemblyList();
    // Adds just the names not yet listed and keeps the order: a build list {A} with FixAot {B, A}
    // gives {A, B}.
    for (const auto &name : HotUpdateConstConfig::FixAot)
        if (std::find(patched.begin(), patched.end(), name) == patched.end()) patched.push_back(name);
    HotUpdateManager::PatchedAOTAssemblyList = std::move(patched);

    HotUpdateManager::Instance()->OpenId = openId.Value();
    HotUpdateConstConfig::CDN = GameConstConfigManager::Cdn();
    HotUpdateConstConfig::Version = GameConstConfigManager::Version();
    if (const GameConstConfig *config = GameConstConfigManager::Config())
        HotUpdateConstConfig::UpdateListPublicKey = config->UpdateListPublicKey;
    StartRoutine(HotUpdateGameStart());
    co_return;
}

Task<> StaticMain::HotUpdateGameStart() {
    ++_passes;
    const bool hotUpdate = GameConstConfigManager::IsHotUpdate();
    LogConsole::Info(FormatComposite("IsHotUpdate {0}", {hotUpdate ? "True" : "False"}));
    if (!hotUpdate) {
        GameStart();
        co_return;
    }

    auto version = HotUpdateManager::Instance()->InitializeAsync(nullptr);
    // Polled without awaiting completion first, so a verdict can be handled while this stage still
    // runs. The two later stages await WaitComplete, and a verdict that arrives meanwhile is left
    // for a later VersionCheckHandler call.
    while (version->result() != Request::Result::Success) {
        if (version->result() == Request::Result::Failed) {
            // The retry enters HotUpdateGameStart from the top and asks for the stages again, so
            // the failed request is reset before the dialog can lead there.
            InitializeRequest::Reset();
            ShowFailure();
            co_return;
        }
        VersionCheckHandler(HotUpdateCheckVersion::VersionCheck);
        co_await Delay(PollMs);
    }
    HotUpdateUIPanelManager::Instance()->SetHotUpdateVer(HotUpdateManager::Instance()->HotUpdateVer);

    ChangeTips("加载代码中");
    auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
    co_await code->WaitComplete();
    while (code->result() != Request::Result::Success) {
        if (code->result() == Request::Result::Failed) {
            InitializeCodeRequest::Reset();
            ShowFailure();
            co_return;
        }
        VersionCheckHandler(HotUpdateCheckVersion::VersionCheck);
        co_await Delay(PollMs);
    }

    ChangeTips("获取最新资源信息中");
    auto catalog = HotUpdateManager::Instance()->InitializeCatalogRequestAsync(
        std::make_shared<HotUpdateUserOperation>(), nullptr);
    co_await catalog->WaitComplete();
    while (catalog->result() != Request::Result::Success) {
        if (catalog->result() == Request::Result::Failed) {
            InitializeCatalogRequest::Reset();
            ShowFailure();
            co_return;
        }
        VersionCheckHandler(HotUpdateCheckVersion::VersionCheck);
        co_await Delay(PollMs);
    }
    ChangeTips("等待其他任务中");
    GameStart();
}

void StaticMain::ShowFailure() {
    // The dialog may outlive this behaviour; through the weak handle a late click then does
    // nothing instead of calling into a destroyed object.
    WeakHandle<StaticMain> self(this);
    HotUpdateUIPanelManager::Instance()->ShowErrorDialog(HotUpdateLanauage::Get("更新失败").value_or("更新失败"),
                                                         [self] {
                                                             if (StaticMain *main = self.Get()) main->Repeat();
                                                         });
}

void StaticMain::Repeat() { StartRoutine(RepeatAsync()); }

Task<> StaticMain::RepeatAsync() {
    co_await Delay(RepeatMs);
    StartRoutine(HotUpdateGameStart());
}

void StaticMain::GameStart() { StartRoutine(GameStartAsync()); }

Task<> StaticMain::GameStartAsync() {
    // The gate always ends with a verdict (Run when its list is missing), so this wait ends.
    while (HotUpdateCheckVersion::VersionCheck == VersionCheckType::None) co_await Delay(PollMs);
    // Needed when no polling loop saw the verdict, for example with hot update off. If one did,
    // this call returns at once because gameProgress has already moved on.
    VersionCheckHandler(HotUpdateCheckVersion::VersionCheck);
    while (gameProgress != GameProgress::CanRunGame) co_await Delay(PollMs);
    _launch = CatalogSystem::LoadScene(LaunchScene, LoadSceneMode::Single, true, 100);
}

void StaticMain::VersionCheckHandler(VersionCheckType type) {
    // Acts on the first real verdict only. Without the gameProgress test, each poll would open the
    // dialog again.
    if (type == VersionCheckType::None || gameProgress != GameProgress::NeedVersionCheck) return;
    gameProgress = GameProgress::ForbidRunGame;
    switch (type) {
    case VersionCheckType::SkpVersion: {
        WeakHandle<StaticMain> self(this);
        HotUpdateUIPanelManager::Instance()->ShowSkpVersion(HotUpdateCheckVersion::appVersionItemUrl, [self] {
            if (StaticMain *main = self.Get()) main->gameProgress = GameProgress::CanRunGame;
        });
        break;
    }
    // Progress stays at ForbidRunGame, so GameStartAsync keeps waiting and the scene is not
    // loaded.
    case VersionCheckType::StopVersion:
        HotUpdateUIPanelManager::Instance()->ShowStopVersion(HotUpdateCheckVersion::appVersionItemUrl);
        break;
    case VersionCheckType::Run: gameProgress = GameProgress::CanRunGame; break;
    case VersionCheckType::None: break;
    }
}

} // namespace zemra
