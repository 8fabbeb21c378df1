/*
 * Drives a loading screen from the update's statuses to the hand-over to the game. A successful
 * update, or StartLoad without one, loads the configuration asset, whose entries go to the
 * AssetLoader; its result comes back through loadSuccess. SDK start-up runs independently from
 * Init, and the two paths meet in tryLoadComplete through _sdkInited and _isResourceLoaded. Init
 * comes before Show, since it fetches the panel's UI that Show makes visible.
 */
#include "zemra/assets/base_loader.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/data_asset_content.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/wall_clock.h"
#include "zemra/platform/toolkit/ui_panel.h"

#include <climits>

namespace zemra {

void BaseLoader::Init() {
    // The continuation may come long after this call, so it checks the life token before touching
    // the loader. The base InitSDK calls it at once, which is harmless: the resources are not
    // loaded yet, so tryLoadComplete returns.
    InitSDK([this, life = std::weak_ptr<const bool>(LifeToken())] {
        if (life.expired() || !*life.lock()) return;
        _sdkInited = true;
        tryLoadComplete();
    });
    Object()->MarkPersistent();
    UIRoot::Inst()->SetContentScaleFactor(DesignWidth, DesignHeight, ScreenMatchMode);
    if (LoadingPanel) {
        if (!LoadingPanel->UI()) LoadingPanel->CreateUI();
        _loadingUI = LoadingPanel->UI();
    }
    // Puts the loading UI above ordinary panels and leaves one order, INT_MAX, free above it.
    if (_loadingUI) _loadingUI->SetSortingOrder(INT_MAX - 1);
    _assetLoader = std::make_unique<AssetLoader>();
    OnInit(_loadingUI);
}

void BaseLoader::Show(const std::string &gameName, std::function<void()> onStartLoad, std::function<void()> onLoadComplete) {
    SetEnabled(true);
    _currentGameName = gameName;
    _onStartLoad = std::move(onStartLoad);
    _onLoadComplete = std::move(onLoadComplete);
    if (_loadingUI) _loadingUI->SetVisible(true);
    OnShow();
}

void BaseLoader::Load() {
    const int64_t utcMs = WallClock::UtcNowMicroseconds() / 1000;
    // An unknown offset counts as 0. At +5:30 the offset is 19800 s, whose 5 whole hours are 18000
    // s, so the logged value is UTC plus 1800000 ms; a whole-hour zone logs plain UTC.
    const int64_t offset = WallClock::ZoneOffsetAt(utcMs / 1000).value_or(0);
    // Local time less the whole hours of the local offset.
    LogConsole::Info(std::to_string(utcMs + offset * 1000 - (offset / 3600) * 3600 * 1000));
    if (_onStartLoad) _onStartLoad();
    OnLoad();
}

void BaseLoader::StartLoad() {
    OnUpdateSucceed();
    loadGameLoadConfig();
    ChangeState("Google");
}

AssetUpdater &BaseLoader::Updater() { return _updater ? *_updater : AssetManager::Updater(); }

// The answers of OnCheckVersionError and OnWaitDownload go back to the updater. With the base
// hooks a failed check is not repeated by itself and a waiting download starts at once.
bool BaseLoader::OnUpdateCallback(AssetUpdater::Status status) {
    LogConsole::Info(std::string("OnUpdateCallback ") + ToString(status));
    switch (status) {
    case AssetUpdater::Status::CheckVersion: OnCheckVersion(); return true;
    case AssetUpdater::Status::CheckVersionError: return OnCheckVersionError();
    case AssetUpdater::Status::GameVersion: OnGetGameVersion(Updater().GameVersion); return true;
    case AssetUpdater::Status::UpdateCatalog: OnUpdateCatalog(); return true;
    case AssetUpdater::Status::WaitDownload: return OnWaitDownload(Updater().TotalBytes);
    case AssetUpdater::Status::UpdateFailed: OnUpdateFailed(); return true;
    case AssetUpdater::Status::UpdateSucceed:
        OnUpdateSucceed();
        loadGameLoadConfig();
        return true;
    case AssetUpdater::Status::CatalogError: OnUpdateCatalogError(); return true;
    default: return true;
    }
}

void BaseLoader::loadGameLoadConfig() {
    if (_gameLoadConfigHandle.IsValid()) _gameLoadConfigHandle.Release(); // a second update's load replaces it
    _gameLoadConfigHandle = CatalogSystem::LoadAsset(GameLoadConfigKey, std::type_index(typeid(DataAssetContent)));
    _gameLoadConfigHandle.AddCompleted([this, life = std::weak_ptr<const bool>(LifeToken())](OperationHandle &handle) {
        if (life.expired() || !*life.lock()) return;
        auto content = std::dynamic_pointer_cast<DataAssetContent>(handle.Result());
        auto config = content ? content->As<IGameLoadConfig>() : nullptr;
        // Reached when the asset is of another type or holds no IGameLoadConfig.
        if (!config) throw ZemraException("游戏需要配置GameLoadConfig");
        loadResources(*config);
    });
}

void BaseLoader::loadResources(const IGameLoadConfig &config) {
    if (_assetLoader)
        _assetLoader->Reset();
    else
        _assetLoader = std::make_unique<AssetLoader>();
    _assetLoader->Load(config.Configs(), [this](bool succeed) { loadSuccess(succeed); });
    OnStartLoadResources();
}

void BaseLoader::RetryLoadResources() {
    if (_assetLoader) _assetLoader->RetryLoad();
}

// A failure leaves _isResourceLoaded unset, so the screen stays up until RetryLoadResources brings
// a success.
void BaseLoader::loadSuccess(bool succeed) {
    if (!succeed) {
        OnLoadResourceFailed();
        return;
    }
    LoadComplete();
}

void BaseLoader::LoadComplete() {
    _isResourceLoaded = true;
    OnLoadResourceComplete();
    tryLoadComplete();
}

// Called from both paths; whichever finishes second gets past the test.
void BaseLoader::tryLoadComplete() {
    if (!_sdkInited || !_isResourceLoaded) return;
    if (_onLoadComplete) {
        // Moved out and nulled before the call, so it runs once and may install a new callback
        // through Show. With a callback set, hiding the screen is left to it.
        auto complete = std::move(_onLoadComplete);
        _onLoadComplete = nullptr;
        complete();
    } else {
        Hide();
    }
}

void BaseLoader::Hide() {
    SetEnabled(false);
    if (_loadingUI) _loadingUI->Dispose();
    _loadingUI = nullptr;
    OnHide();
}

void BaseLoader::Destroy() {
    SceneObject *panelObject = LoadingPanel ? LoadingPanel->Object() : nullptr;
    // Both objects are read into locals first, because destroying the panel's object may destroy
    // this loader too when they share it. The comparison below then avoids destroying it twice.
    SceneObject *own = Object();
    LoadingPanel = nullptr;
    _loadingUI = nullptr;
    if (panelObject) Engine::DestroyImmediate(panelObject);
    if (own != panelObject) Engine::DestroyImmediate(own);
}

void BaseLoader::Release() {
    if (_gameLoadConfigHandle.IsValid()) _gameLoadConfigHandle.Release();
    // An empty handle makes a second Release do nothing.
    _gameLoadConfigHandle = OperationHandle();
}

} // namespace zemra
