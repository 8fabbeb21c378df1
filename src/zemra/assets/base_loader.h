// The base of a game's loading screen: a scene behaviour that reports the content update's
// statuses to its hooks, loads the game's GameLoadConfig from the catalog, runs an AssetLoader over
// its entries over the loading panel, and hands over to the game once both the assets and the SDK
// continuation are done. The game derives its own loader and overrides the hooks (all empty here).
// Main thread only.
#pragma once

#include "zemra/assets/asset_loader.h"
#include "zemra/assets/asset_updater.h"
#include "zemra/assets/game_load_config.h"
#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra {

class UIComponent;
class UIPanel;

class ILoader {
public:
    virtual ~ILoader() = default;
    virtual void Show(const std::string &gameName, std::function<void()> onLoaderShow, std::function<void()> onLoadCompleted) = 0;
    virtual void Hide() = 0;
    virtual void StartLoad() = 0;
};

class BaseLoader : public Behaviour, public ILoader {
public:
    UIMatchMode ScreenMatchMode = UIMatchMode::MatchWidth;
    int32_t DesignWidth = 750;
    int32_t DesignHeight = 1500;
    bool Development = false;
    std::string DebugVersionUrl, ReleaseVersionUrl, ReleaseTestVersionUrl;
    bool CacheCompressionEnabled = true;
    std::string GameLoadConfigKey = "GameLoadConfig";
    UIPanel *LoadingPanel = nullptr;
    // Left for the derived loader.
    std::shared_ptr<AssetRequest> JsAssetRequest;
    std::function<void()> AfterStarBtn;

    void Init();
    void Show(const std::string &gameName, std::function<void()> onStartLoad, std::function<void()> onLoadComplete) override;
    void Load();
    void StartLoad() override;
    void RetryLoadResources();
    void LoadComplete();
    void Hide() override;
    void Destroy();
    void Release();
    virtual void ChangeState(const std::string &state) { (void)state; }
    virtual void ShowStateMsg(const std::string &msg) { (void)msg; }
    // The status callback the derived loader gives to AssetManager::UpdateContents.
    virtual bool OnUpdateCallback(AssetUpdater::Status status);
    // The updater whose GameVersion and TotalBytes the statuses report (the asset manager's unless set).
    void SetUpdater(AssetUpdater *updater) { _updater = updater; }

protected:
    float LoadResourcePercent() { return _assetLoader ? _assetLoader->PercentComplete() : 0; }
    AssetUpdater &Updater();
    UIComponent *LoadingUI() const { return _loadingUI; }

    virtual std::string GetVersionUrl() { return DebugVersionUrl; }
    virtual void InitSDK(std::function<void()> sdkInitComplete) { sdkInitComplete(); }
    virtual void OnInit(UIComponent *loadingUI) { (void)loadingUI; }
    virtual void OnShow() {}
    virtual void OnLoad() {}
    virtual void OnHide() {}
    virtual void OnCheckUpdate() {}
    virtual void OnCheckVersion() {}
    virtual bool OnCheckVersionError() { return false; }
    virtual void OnGetGameVersion(const std::string &gameVersion) { (void)gameVersion; }
    virtual void OnUpdateCatalog() {}
    virtual void OnUpdateCatalogError() {}
    virtual bool OnWaitDownload(int64_t downloadSize) {
        (void)downloadSize;
        return true;
    }
    virtual void OnUpdateSucceed() {}
    virtual void OnUpdateFailed() {}
    virtual void OnStartLoadResources() {}
    virtual void OnLoadResourceComplete() {}
    virtual void OnLoadResourceFailed() {}

private:
    void loadGameLoadConfig();
    void loadResources(const IGameLoadConfig &config);
    void loadSuccess(bool succeed);
    void tryLoadComplete();

    AssetUpdater *_updater = nullptr;
    UIComponent *_loadingUI = nullptr;
    std::string _currentGameName;
    OperationHandle _gameLoadConfigHandle;
    std::unique_ptr<AssetLoader> _assetLoader;
    std::function<void()> _onLoadComplete, _onStartLoad;
    bool _sdkInited = false, _isResourceLoaded = false;
};

} // namespace zemra
