// AssetManager: initialization, the type list and its loaders, loads and lookups.
#include "zemra/assets/asset_manager.h"

#include "zemra/assets/detail/asset_manager_state.h"
#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/animation_clip.h"
#include "zemra/platform/catalog/animation_controller.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/audio_clip.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/font.h"
#include "zemra/platform/catalog/material.h"
#include "zemra/platform/catalog/mesh.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/catalog/texture.h"

namespace zemra {

namespace detail {

AssetManagerState::AssetManagerState() {
    assetRequestPool.reserve(8);
    releaseAssetRequests.reserve(16);
    completeRequests.reserve(16);
    toAddCompleteRequests.reserve(16);
}

// The state is built on first use, and the same call registers its reset. A reset assigns a fresh
// state to the same object, so a reference to the state stays good while references into its maps
// and lists do not.
AssetManagerState &Assets() {
    static AssetManagerState state;
    static const bool registered = ResetRegistry::Register("AssetManager", [] { state = AssetManagerState{}; });
    (void)registered;
    return state;
}

} // namespace detail

using detail::Assets;

namespace {

// The preset list in AssetType order: the catalog's kind types.
const std::vector<std::type_index> &PresetTypes() {
    // The position in this list is the type index that GetAssetType resolves, and it must stay in
    // step with the names in ToString: index 4 is Texture2D in both, and index 13 is
    // ObjectTemplate here and "SceneObject" there. A new preset goes at the same place in both.
    static const std::vector<std::type_index> types = {
        typeid(SceneAsset), typeid(AssetBundle), typeid(TextAsset),     typeid(Texture),
        typeid(Texture2D),  typeid(Texture3D),   typeid(AudioClip),     typeid(AnimationClip),
        typeid(Font),       typeid(Mesh),        typeid(Sprite),        typeid(Material),
        typeid(Shader),     typeid(ObjectTemplate), typeid(DataAssetContent), typeid(AnimationController),
    };
    return types;
}

std::string TypeText(std::type_index type) { return FullNameOf(type); }

} // namespace

std::string ToString(AssetType type) {
    static const char *const names[] = {"Scene",   "AssetBundle", "TextAsset", "Texture",   "Texture2D",   "Texture3D",
                                        "AudioClip", "AnimationClip", "Font",  "Mesh",      "Sprite",      "Material",
                                        "Shader",  "SceneObject", "DataAsset", "AnimationController"};
    auto i = int32_t(type);
    // The range check comes before the array access, so a value cast from an outside integer, such
    // as -1, gives "Unknown" instead of reading past the table.
    return i >= 0 && i < PresetAssetTypeCount ? names[i] : "Unknown";
}

// Rebuilds the type list and both loader tables from the presets. Types added through
// RegisterAssetLoader are dropped as well, so they have to be registered after this runs, and
// again after each Initialize.
void AssetManager::InitializeAssetTypes() {
    auto &s = Assets();
    s.assetTypeIndexToType = PresetTypes();
    s.assetTypeToAssetsLoader.clear();
    s.assetTypeToAssetLoader.clear();
    std::type_index scene = typeid(SceneAsset);
    auto loadScene = [](const std::string &key, bool releasable) {
        return LoadSceneRequest(key, releasable, LoadSceneMode::Single, true, 100);
    };
    // Scene "multi" loads are single scene loads.
    s.assetTypeToAssetsLoader[scene] = loadScene;
    s.assetTypeToAssetLoader[scene] = loadScene;
    for (const auto &type : s.assetTypeIndexToType) {
        // Without this skip the loop would replace the scene loaders set above with ordinary asset
        // loads.
        if (type == scene) continue;
        // The type is captured by value because the loop variable is gone by the time the loader
        // is called.
        s.assetTypeToAssetsLoader[type] = [type](const std::string &key, bool releasable) {
            return LoadAssetsOfType(key, type, true, releasable);
        };
        s.assetTypeToAssetLoader[type] = [type](const std::string &key, bool releasable) {
            return LoadAssetsOfType(key, type, false, releasable);
        };
    }
}

// Starts a new session: pooled and release-pending requests are dropped, the type tables are
// rebuilt, a new updater replaces the old one and the catalog starts last. References obtained
// from Updater before this call are invalid afterwards.
OperationHandle AssetManager::Initialize(const std::string &currentGameName) {
    auto &s = Assets();
    s.assetRequestPool.clear();
    s.releaseAssetRequests.clear();
    // LoadWith hands each request the address of its container, so filled maps are set aside
    // rather than destroyed while requests from the earlier session may still be held. Empty maps
    // are not kept, so repeated initialization without loads does not grow the list.
    if (!s.keyToDynamicAssets.empty()) s.retiredMaps.push_back(std::move(s.keyToDynamicAssets));
    if (!s.keyToStaticAssets.empty()) s.retiredMaps.push_back(std::move(s.keyToStaticAssets));
    // A moved-from map has no state to rely on, so both are assigned empty ones explicitly.
    s.keyToDynamicAssets = {};
    s.keyToStaticAssets = {};
    InitializeAssetTypes();
    s.assetUpdater = std::make_unique<AssetUpdater>();
    s.assetUpdater->Initialize(currentGameName);
    return CatalogSystem::Initialize();
}

OperationHandle AssetManager::Initialize(const std::string &currentGameName,
                                         std::function<void(OperationHandle &)> complete) {
    OperationHandle handle = Initialize(currentGameName);
    if (complete) handle.AddCompleted(std::move(complete));
    return handle;
}

// Creates the updater on demand, so CurrentGame and the update calls have an object to work on
// even before Initialize, though one that has not been given a game name.
AssetUpdater &AssetManager::Updater() {
    auto &s = Assets();
    if (!s.assetUpdater) s.assetUpdater = std::make_unique<AssetUpdater>();
    return *s.assetUpdater;
}

const std::string &AssetManager::CurrentGame() { return Updater().GameName; }

void AssetManager::UpdateContents(const AssetUpdater::Config &config, std::function<void(AssetUpdater &)> onStart) {
    // Loaded content is released before the updater starts, so the order of these two calls
    // matters.
    ReleaseAll(true);
    Updater().UpdateContents(config, std::move(onStart));
}

void AssetManager::DownloadContents() { Updater().DownloadContents(); }

void AssetManager::RetryUpdate() { Updater().RetryUpdate(); }

const std::vector<std::type_index> &AssetManager::GetPresetAssetTypes() { return Assets().assetTypeIndexToType; }

std::optional<std::type_index> AssetManager::GetAssetType(int32_t typeIndex) {
    const auto &types = Assets().assetTypeIndexToType;
    // The sign is tested first, since a negative index cast to size_t would become a huge number.
    // With the 16 presets alone, 0 to 15 are valid and 16 gives nullopt.
    if (typeIndex < 0 || size_t(typeIndex) >= types.size()) return std::nullopt;
    return types[size_t(typeIndex)];
}

// Adds a type with the standard single and multi loaders and returns its index, 16 for the first
// one registered after the presets. A type that already has a loader, presets included, throws and
// leaves the tables unchanged; the name is used only in that message.
int32_t AssetManager::RegisterAssetLoader(std::type_index type, const std::string &typeName) {
    auto &s = Assets();
    if (s.assetTypeToAssetLoader.count(type)) throw ZemraException("资源类型（" + typeName + "）加载已经被注册");
    s.assetTypeToAssetLoader[type] = [type](const std::string &key, bool releasable) {
        return LoadAssetsOfType(key, type, false, releasable);
    };
    s.assetTypeToAssetsLoader[type] = [type](const std::string &key, bool releasable) {
        return LoadAssetsOfType(key, type, true, releasable);
    };
    s.assetTypeIndexToType.push_back(type);
    return int32_t(s.assetTypeIndexToType.size()) - 1;
}

// ---- loads

AssetRequestContainer &AssetManager::GetAssetRequestContainer(const std::string &key, std::type_index type,
                                                              bool releasable, RequestPtr &existing,
                                                              bool &willRelease) {
    // Finds or creates the container for a key and reports any request already there for the type.
    // The releasable flag picks the map, so the same key and type loaded once as releasable and
    // once as static are two separate requests with separate reference counts.
    auto &s = Assets();
    auto &map = releasable ? s.keyToDynamicAssets : s.keyToStaticAssets;
    existing = nullptr;
    willRelease = false;
    AssetRequestContainer *container = map.Find(key);
    if (!container) return map.Set(key, AssetRequestContainer{});
    if (AssetRequest *request = container->Find(type)) {
        // A request waiting in the heap for its delayed release is pulled out, which cancels that
        // release. The result is passed on because such a request needs a different way of adding
        // the reference.
        willRelease = s.heap.Remove(request);
        existing = request->shared_from_this();
    }
    return *container;
}

// Prefers a recycled request from the back of the pool, and allocates one only when the pool is
// empty.
AssetManager::RequestPtr AssetManager::NewRequest() {
    auto &pool = Assets().assetRequestPool;
    if (pool.empty()) return std::make_shared<AssetRequest>();
    RequestPtr request = std::move(pool.back());
    pool.pop_back();
    return request;
}

// Adds a reference for a caller who asked for something already requested. Only a request that has
// succeeded is queued for completion here; one still loading has its completion ahead of it.
void AssetManager::ProcessLoadAssetRequestRef(const RequestPtr &request, bool willRelease) {
    // Taken back from its delayed release, the request already holds the handle reference.
    if (willRelease)
        request->AddRefIgnoreHandle();
    else
        request->AddRef();
    // Handlers the caller attaches next still run on the next Update.
    if (request->Succeed()) AddCompleteRequest(request);
}

// Shared path of asset and scene loads. A usable request for the same key and type gains a
// reference and is returned; otherwise a request from NewRequest gets the handle made by start.
// Passing start as a callable means that no catalog operation begins when an existing request is
// reused.
template <typename Start>
AssetManager::RequestPtr AssetManager::LoadWith(const std::string &key, std::type_index type, bool releasable,
                                                const Start &start) {
    RequestPtr existing;
    bool willRelease = false;
    AssetRequestContainer &container = GetAssetRequestContainer(key, type, releasable, existing, willRelease);
    if (existing && existing->Handle.Status() == OperationStatus::Failed) {
        // Replaced below; its handle reference goes with it, and a former holder's DecRef finds
        // a count of -1.
        existing->Recycle();
        existing = nullptr;
    }
    if (existing) {
        ProcessLoadAssetRequestRef(existing, willRelease);
        return existing;
    }
    RequestPtr request = NewRequest();
    // The argument start() is evaluated before SetHandle runs, so if it throws, the new request is
    // never tied to the container.
    request->SetHandle(&container, key, type, start());
    return request;
}

// Requests are matched by key, type and releasable flag, not by multiAssets. A single load that
// follows a multi load of the same key and type therefore gets the multi request back.
AssetManager::RequestPtr AssetManager::LoadAssetsOfType(const std::string &key, std::type_index type,
                                                        bool multiAssets, bool releasable) {
    return LoadWith(key, type, releasable, [&] {
        return multiAssets ? CatalogSystem::LoadAssets(key, type) : CatalogSystem::LoadAsset(key, type);
    });
}

// Mode, activation and priority matter only when a load really starts; if the scene is already
// requested under this key, the existing request is returned and they have no effect.
AssetManager::RequestPtr AssetManager::LoadSceneRequest(const std::string &key, bool releasable,
                                                        LoadSceneMode loadMode, bool activateOnLoad, int priority) {
    return LoadWith(key, detail::SceneType(), releasable,
                    [&] { return CatalogSystem::LoadScene(key, loadMode, activateOnLoad, priority); });
}

// Goes through the loader table instead of calling the catalog directly, which is how scenes get
// their own load path. A type with neither a preset nor a registered loader throws.
AssetManager::RequestPtr AssetManager::LoadAsset(const std::string &key, std::type_index type, bool releasable) {
    auto &loaders = Assets().assetTypeToAssetLoader;
    auto found = loaders.find(type);
    if (found == loaders.end())
        throw ZemraException("The given key '" + TypeText(type) + "' was not present in the dictionary.");
    return found->second(key, releasable);
}

AssetManager::RequestPtr AssetManager::LoadAssets(const std::string &key, std::type_index type, bool releasable) {
    auto &loaders = Assets().assetTypeToAssetsLoader;
    auto found = loaders.find(type);
    if (found == loaders.end())
        throw ZemraException("The given key '" + TypeText(type) + "' was not present in the dictionary.");
    return found->second(key, releasable);
}

AssetManager::RequestPtr AssetManager::LoadAssetBundle(const std::string &key, bool releasable) {
    return LoadAsset(key, typeid(zemra::AssetBundle), releasable);
}

// Uses the same type as LoadAssetBundle, since requests are filed by type under their key.
void AssetManager::ReleaseAssetBundle(const std::string &label) { Release(label, typeid(zemra::AssetBundle), false); }

// Bypasses the loader table, whose scene entry fixes the mode to Single with activation on and
// priority 100, so that the caller's values are used.
AssetManager::RequestPtr AssetManager::LoadScene(const std::string &key, bool releasable, LoadSceneMode loadMode,
                                                 bool activateOnLoad, int priority) {
    return LoadSceneRequest(key, releasable, loadMode, activateOnLoad, priority);
}

// ---- lookups

AssetRequest *AssetManager::FindFiled(const std::string &key, std::type_index type) {
    // Gives a raw pointer and takes no reference; a caller that keeps the request has to add one,
    // as GetLoadedAssetRequest does.
    auto &s = Assets();
    // The static map first; the dynamic one only for keys it does not have.
    const AssetRequestContainer *container = s.keyToStaticAssets.Find(key);
    if (!container) container = s.keyToDynamicAssets.Find(key);
    return container ? container->Find(type) : nullptr;
}

// Returns a finished request with one more reference, which the caller has to balance with a
// release. A key never requested gives null even when throwException is set; the exception is for
// content that is requested but not done.
AssetManager::RequestPtr AssetManager::GetLoadedAssetRequest(const std::string &key, std::type_index type,
                                                             bool throwException) {
    auto &s = Assets();
    AssetRequest *found = FindFiled(key, type);
    if (!found) return nullptr;
    if (!found->IsDone()) {
        if (throwException) throw ZemraException(format("必须提前加载资源（{}：{}）", key, TypeText(type)));
        return nullptr;
    }
    RequestPtr request = found->shared_from_this();
    // A request taken back from its delayed release still holds its handle reference, so only the
    // request's own count goes up. No completion is queued, unlike in ProcessLoadAssetRequestRef.
    if (s.heap.Remove(found))
        request->AddRefIgnoreHandle();
    else
        request->AddRef();
    return request;
}

// Tries the cheapest answer first: a finished request, then one still loading, then a catalog
// lookup followed by a new load. The throwing form leaves a pending request with an exception
// inside the first call, so only the quiet form gets as far as the second check.
std::shared_ptr<Asset> AssetManager::GetAsset(const std::string &key, std::type_index type, bool throwException) {
    if (RequestPtr loaded = GetLoadedAssetRequest(key, type, throwException)) return loaded->Result();
    // Content still loading is not loaded a second time by the quiet form: that reference would
    // have no owner.
    if (FindFiled(key, type)) return nullptr;
    OperationHandle locations = CatalogSystem::GetResourceLocations(key, type);
    std::string primaryKey;
    // The key is copied into a string before the locations handle is released. A label that covers
    // several assets resolves to its first location, so only that asset is loaded.
    if (!locations.Locations().empty()) primaryKey = locations.Locations().front()->PrimaryKey();
    locations.Release();
    if (primaryKey.empty()) {
        if (throwException) throw ZemraException(format("未找到资源（{}：{}）", key, TypeText(type)));
        return nullptr;
    }
    // The load stays registered and goes on; only content that is there at once is returned.
    RequestPtr request = LoadAsset(primaryKey, type, true);
    if (request->IsDone()) return request->Result();
    if (throwException) throw ZemraException(format("必须提前加载资源（{}：{}）", key, TypeText(type)));
    return nullptr;
}

std::shared_ptr<Asset> AssetManager::GetAsset(const std::string &key, std::type_index type) {
    return GetAsset(key, type, true);
}

std::shared_ptr<Asset> AssetManager::TryGetAsset(const std::string &key, std::type_index type) {
    return GetAsset(key, type, false);
}

// Unlike TryGetAsset, this never starts a load: nullopt means that nothing finished is registered
// under the key and type. Each successful call adds a reference to the request.
std::optional<std::vector<std::shared_ptr<Asset>>> AssetManager::TryGetAssets(const std::string &key,
                                                                             std::type_index type) {
    RequestPtr request = GetLoadedAssetRequest(key, type, false);
    if (!request) return std::nullopt;
    // A request with a single result is returned as a list of one, so callers can treat both kinds
    // of load alike.
    if (auto single = request->Result()) return std::vector<std::shared_ptr<Asset>>{single};
    return request->Results();
}

} // namespace zemra
