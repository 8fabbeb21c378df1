#include "zemra/boot/initialize_catalog_request.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/format.h"
#include "zemra/boot/detail/catalog_scan.h"
#include "zemra/boot/detail/cdn_names.h"
#include "zemra/boot/detail/stage_outcome.h"
#include "zemra/boot/detail/web_wait.h"
#include "zemra/boot/hot_update_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/light_preload_web_request_helper.h"
#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/tasks/frame_waits.h"

namespace zemra {

std::shared_ptr<InitializeCatalogRequest>
InitializeCatalogRequest::InitializeAsync(std::shared_ptr<ICatalogUserOperation> userOperation,
                                          std::function<void(Request &)> completed) {
    return Acquire([&] { return std::make_shared<InitializeCatalogRequest>(std::move(userOperation)); },
                   std::move(completed));
}

// Accepts the list as a whole or not at all: ["a.bundle", 5] fails with "entry 1 is not a text".
// Duplicates collapse in the set. An empty array is a valid result, and the manager then sends
// every bundle except the catalog's to the CDN.
std::optional<std::unordered_set<std::string>> InitializeCatalogRequest::ParseBundleList(const std::string &json,
                                                                                          std::string &error) {
    std::string parseError;
    auto value = JsonValue::TryParse(json, &parseError);
    if (!value) {
        error = std::string(HotUpdateConfig::HotUpdateStreamLocalBundleConfig) + " is not valid JSON: " + parseError;
        return std::nullopt;
    }
    if (!value->IsArray()) {
        error = std::string(HotUpdateConfig::HotUpdateStreamLocalBundleConfig) + " is not a list of bundle names";
        return std::nullopt;
    }
    std::unordered_set<std::string> names;
    for (size_t i = 0; i < value->Count(); ++i) {
        const JsonValue &item = value->At(i);
        if (!item.IsString()) {
            error = std::string(HotUpdateConfig::HotUpdateStreamLocalBundleConfig) + " entry " + std::to_string(i) +
                    " is not a text";
            return std::nullopt;
        }
        names.insert(item.AsString());
    }
    return names;
}

std::string InitializeCatalogRequest::IncompleteMarkPath() {
    return HotUpdateManager::GetDownloadDataPath(detail::IncompleteDownloadMark);
}

void InitializeCatalogRequest::OnStart() {
    HotUpdateManager::Instance()->SchedulerBehaviour()->StartRoutine(FailOnException(Self(), &RuntimeInitializeAsync));
    _startTime = Time::RealtimeSinceStartup();
}

void InitializeCatalogRequest::OnCompleted() {
    detail::LogStageOutcome("InitializeCatalogRequest", _result, _error, _startTime);
    if (_result == Result::Success) LogConsole::Info("DownloadSize " + Utility::FormatBytes(uint64_t(needDownloadSize)));
}

Task<> InitializeCatalogRequest::RuntimeInitializeAsync(std::shared_ptr<InitializeCatalogRequest> self) {
    auto *manager = HotUpdateManager::Instance();
    if (!self->catalogUserOperation) {
        self->Fail("no user operation to ask before a download");
        co_return;
    }
    if (HotUpdateManager::PlayerDataPath().empty()) {
        self->Fail(std::string("no streaming-assets folder to read ") + HotUpdateConfig::HotUpdateStreamLocalBundleConfig +
                   " from");
        co_return;
    }
    const std::string listUrl = HotUpdateManager::GetBundleDataUrl(HotUpdateConfig::HotUpdateStreamLocalBundleConfig);
    auto listRequest = LightPreloadWebRequestHelper::GetAsync(listUrl);
    co_await detail::WebDone(listRequest);
    if (detail::WebFailed(*listRequest)) {
        self->Fail(detail::WebFailureText(*listRequest));
        LightPreloadWebRequestHelper::Dispose(listUrl);
        co_return;
    }
    self->SetProgress(0);
    std::string listText = listRequest->Text();
    LightPreloadWebRequestHelper::Dispose(listUrl);
    std::string parseError;
    auto names = ParseBundleList(listText, parseError);
    if (!names) {
        self->Fail(parseError + "(" + listUrl + ")");
        co_return;
    }
    LogConsole::Info("获取到本地数据");
    // The catalogs name the package and the persistent folder (and so the bundle cache) by these.
    CatalogPaths::Set("StreamingAssets", Application::StreamingAssetsPath());
    CatalogPaths::Set("Persistent", Application::PersistentDataPath());
    manager->LoadLocalBundle(std::move(*names));

    // A retry initializes again: the catalogs of the failed attempt must not stay beside the new ones.
    CatalogSystem::ClearResourceLocators();
    OperationHandle initialization = AssetManager::Initialize("Native");
    auto initialized = WaitUntil([initialization] { return initialization.IsDone(); });
    co_await initialized;
    if (initialization.Status() != OperationStatus::Succeeded) {
        // Without its catalogs the game could load nothing: a retry is the only way on.
        std::string error = initialization.Error();
        initialization.Release();
        self->Fail(error.empty() ? std::string(ToString(OperationStatus::Failed)) : error);
        co_return;
    }
    initialization.Release();
    LogConsole::Info("AssetManager 初始化完成");

    const std::string mark = IncompleteMarkPath();
    // A start killed while it wrote the mark leaves the mark's temporary copy, which no later write may replace.
    Files::Delete(mark + ".tmp");
    const bool interrupted = Files::Exists(mark);
    if (!manager->HasNewDownload && !interrupted) {
        LoadOnDemandManager::SingleInit();
        self->SetResult(Result::Success);
        co_return;
    }
    if (interrupted) LogConsole::Info("an earlier bundle download did not finish: scanning again");

    detail::CatalogScan scan;
    scan.Run();
    self->needDownloadSize += scan.needDownloadSize;
    LoadOnDemandManager::SetInitIsFinished();
    if (self->needDownloadSize < 1) {
        if (interrupted) Files::Delete(mark);
        self->SetResult(Result::Success);
        co_return;
    }

    LogConsole::Info(FormatComposite("needDownloadSize {0}", {std::to_string(self->needDownloadSize)}));
    auto &user = *self->catalogUserOperation;
    user.NeedDownloadSize(self->needDownloadSize);
    for (;;) {
        UserStatus answer = user.status();
        if (answer == UserStatus::Success) break;
        if (answer == UserStatus::Canceled) {
            self->Fail("用户取消下载");
            co_return;
        }
        co_await NextFrame();
    }

    LogConsole::Error(FormatComposite("===>downloadKeys {0}", {std::to_string(scan.toDownload.size())}));
    Files::WriteAllText(mark, "bundles of the catalogs are still downloading\n");
    OperationHandle download = CatalogSystem::DownloadDependencies(scan.toDownload, false);
    while (!download.IsDone()) {
        co_await NextFrame();
        if (download.IsDone()) break;
        auto rounded = static_cast<float>(RoundHalfEven(download.GetDownloadStatus().Percent(), 2));
        if (rounded > self->progress()) {
            self->SetProgress(rounded);
            user.SetProgress(rounded);
            LogConsole::Info(FormatComposite("progress {0}", {FormatFixed(rounded, 2)}));
        }
    }
    self->SetProgress(1);
    user.SetProgress(1);
    bool succeeded = download.Status() == OperationStatus::Succeeded;
    std::string error = download.Error();
    download.Release();
    if (!succeeded) {
        if (!error.empty()) LogConsole::Error("bundle download failed: " + error);
        self->Fail(ToString(OperationStatus::Failed));
        co_return;
    }
    Files::Delete(mark);
    self->SetResult(Result::Success);
}

} // namespace zemra
