// AssetManager: the one place through which the game and the framework load, look up and release
// catalog content by key or label. It counts references per (key, asset type), keeps releasable
// ("dynamic") content apart from the rest ("static"), releases content only DelayReleaseTick
// Update calls after its last reference went, and dispatches load completions from Update, so
// that content already loaded completes like a fresh load. Static class, main thread only; the
// game drives Update. Rules: docs/assets.md.
#pragma once

#include "zemra/assets/asset_request.h"
#include "zemra/assets/asset_type.h"
#include "zemra/assets/asset_updater.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/data_asset_content.h"
#include "zemra/platform/catalog/object_template.h"
#include "zemra/platform/engine/scene_manager.h"
#include "zemra/platform/tasks/completion_source.h"

#include <optional>
#include <typeindex>

namespace zemra {

// What LoadAssetAsync gives its awaiting caller: the asset, or null and the load's error.
template <typename T> struct AssetResult {
    std::shared_ptr<T> Asset;
    std::string Error;
    explicit operator bool() const { return Asset != nullptr; }
};

class AssetManager {
public:
    using RequestPtr = std::shared_ptr<AssetRequest>;
    // A loader of the type maps: (key, releasable) -> request.
    using LoadFunc = std::function<RequestPtr(const std::string &key, bool releasable)>;

    // The type under which requests for T are filed: the catalog kind type, where records of the
    // engine's data assets (classes derived from DataAsset) are all DataAssetContent.
    template <typename T> static std::type_index AssetTypeOf() {
        if constexpr (std::is_base_of_v<DataAsset, T>)
            return typeid(DataAssetContent);
        else
            return typeid(T);
    }
    // An asset of the catalog as T (the record itself for data-asset classes); null otherwise.
    template <typename T> static std::shared_ptr<T> AssetAs(const std::shared_ptr<Asset> &asset) {
        if constexpr (std::is_base_of_v<DataAsset, T>) {
            auto content = std::dynamic_pointer_cast<DataAssetContent>(asset);
            return content ? content->As<T>() : nullptr;
        } else {
            return std::dynamic_pointer_cast<T>(asset);
        }
    }

    // Creates the key maps, the preset types and their loaders and the updater of the game, then
    // starts the catalog's initialization. A second call replaces the maps (dropping loaders
    // registered since) without releasing what they held.
    static OperationHandle Initialize(const std::string &currentGameName);
    static OperationHandle Initialize(const std::string &currentGameName,
                                      std::function<void(OperationHandle &)> complete);
    // The updater's GameName ("" before Initialize).
    static const std::string &CurrentGame();
    // The updater of the current game (created by Initialize; one for "" before).
    static AssetUpdater &Updater();

    static const std::vector<std::type_index> &GetPresetAssetTypes();
    // The type at an AssetType value, or nothing outside the list.
    static std::optional<std::type_index> GetAssetType(int32_t typeIndex);
    static std::optional<std::type_index> GetAssetType(AssetType type) { return GetAssetType(int32_t(type)); }

    // Adds loaders for T and returns its index in the type list; a second registration throws
    // ZemraException "资源类型（<T>）加载已经被注册".
    template <typename T> static int32_t RegisterAssetLoader() {
        return RegisterAssetLoader(AssetTypeOf<T>(), TypeName<T>());
    }

    template <typename T> static RequestPtr LoadAsset(const std::string &key, bool releasable = true) {
        return LoadAssetsOfType(key, AssetTypeOf<T>(), false, releasable);
    }
    // Everything of T under a key or label; static unless asked otherwise.
    template <typename T> static RequestPtr LoadAssets(const std::string &key, bool releasable = false) {
        return LoadAssetsOfType(key, AssetTypeOf<T>(), true, releasable);
    }
    // Through the type's loader; a type without one throws ZemraException.
    static RequestPtr LoadAsset(const std::string &key, std::type_index type, bool releasable = true);
    static RequestPtr LoadAssets(const std::string &key, std::type_index type, bool releasable = true);

    // Completes when the load does: with the asset, or with null and the error of a failed load.
    // The caller owns the reference (Release(path, type) gives it back).
    template <typename T> static Task<AssetResult<T>> LoadAssetAsync(const std::string &path) {
        CompletionSource<AssetResult<T>> source;
        auto request = LoadAsset(path, AssetTypeOf<T>(), true);
        if (request->Succeed() && request->Result()) {
            source.SetResult(AssetResult<T>{AssetAs<T>(request->Result()), {}});
        } else {
            request->AddCompleted([source](AssetRequest &done) mutable {
                source.TrySetResult(AssetResult<T>{AssetAs<T>(done.Result()), done.Succeed() ? "" : done.Error()});
            });
        }
        return source.GetTask();
    }

    // The loaded asset; each successful lookup takes one reference the caller owns. Content still
    // loading throws "必须提前加载资源（key：type）", a key without locations "未找到资源（key：type）"
    // (a key not loaded yet is loaded first; it must be done at once to be returned).
    static std::shared_ptr<Asset> GetAsset(const std::string &key, std::type_index type);
    template <typename T> static std::shared_ptr<T> GetAsset(const std::string &key) {
        return AssetAs<T>(GetAsset(key, AssetTypeOf<T>()));
    }
    // As GetAsset, with null in place of each exception.
    static std::shared_ptr<Asset> TryGetAsset(const std::string &key, std::type_index type);
    // The result of an already loaded request (a single asset as a list of one), or nothing.
    static std::optional<std::vector<std::shared_ptr<Asset>>> TryGetAssets(const std::string &key,
                                                                          std::type_index type);

    // Releases of dynamic content only (see docs/assets.md for `force`).
    static void Release(const std::string &key, bool force = false);
    static void Release(const std::string &key, std::type_index type, bool force = false);
    template <typename T> static void Release(const std::string &key, bool force = false) {
        Release(key, AssetTypeOf<T>(), force);
    }
    static void ReleaseAll(bool includeStatic = false);

    static RequestPtr LoadAssetBundle(const std::string &key, bool releasable = true);
    static void ReleaseAssetBundle(const std::string &label);

    static RequestPtr LoadScene(const std::string &key, bool releasable, LoadSceneMode loadMode = LoadSceneMode::Single,
                                bool activateOnLoad = true, int priority = 100);
    // Gives back one reference of the scene under the key; `onUnloaded` runs once, when that very
    // scene unloads (at its delayed release, or earlier when a single-mode load replaces it).
    static void ReleaseScene(const std::string &key, std::function<void(const Scene &)> onUnloaded);

    static RequestPtr LoadTemplate(const std::string &key) { return LoadAsset<ObjectTemplate>(key, true); }
    static void ReleaseTemplate(const std::string &key) { Release<ObjectTemplate>(key, false); }
    static std::shared_ptr<ObjectTemplate> GetTemplate(const std::string &key) { return GetAsset<ObjectTemplate>(key); }

    // Releases all content, static included, then updates the content of config.GameName.
    static void UpdateContents(const AssetUpdater::Config &config,
                               std::function<void(AssetUpdater &)> onStart = nullptr);
    static void DownloadContents();
    static void RetryUpdate();

    // One tick: dispatches completions, then releases what fell due.
    static void Update();
    // Writes the loaded content, per map, key and type, with Debugger::Log.
    static void DebugInfo();
    // Makes "<default cache>/<gameName>" the bundle cache for writing and drops every cache but
    // that one and the default one. Not called by the framework itself.
    static void SwitchCache(const std::string &gameName);

    // For tests and reports.
    static int32_t CurrentTick();
    static int PendingReleaseCount();
    static int PooledRequestCount();

private:
    friend class AssetRequest;

    static int32_t RegisterAssetLoader(std::type_index type, const std::string &typeName);
    static RequestPtr LoadAssetsOfType(const std::string &key, std::type_index type, bool multiAssets,
                                       bool releasable);
    static RequestPtr LoadSceneRequest(const std::string &key, bool releasable, LoadSceneMode loadMode,
                                       bool activateOnLoad, int priority);
    // The container of (key, releasable) and the request filed there under the type (taken out
    // of the heap; `willRelease` tells it was waiting there).
    static AssetRequestContainer &GetAssetRequestContainer(const std::string &key, std::type_index type,
                                                           bool releasable, RequestPtr &existing, bool &willRelease);
    template <typename Start>
    static RequestPtr LoadWith(const std::string &key, std::type_index type, bool releasable, const Start &start);
    static void ProcessLoadAssetRequestRef(const RequestPtr &request, bool willRelease);
    static RequestPtr NewRequest();
    static AssetRequest *FindFiled(const std::string &key, std::type_index type);
    static RequestPtr GetLoadedAssetRequest(const std::string &key, std::type_index type, bool throwException);
    static std::shared_ptr<Asset> GetAsset(const std::string &key, std::type_index type, bool throwException);
    static void AddCompleteRequest(const RequestPtr &request);
    static void AddNeedReleaseRequest(AssetRequest *request);
    static void DestroyAssetRequest(AssetRequest *request);
    static void ProcessCompleteRequests();
    static void InitializeAssetTypes();
};

} // namespace zemra
