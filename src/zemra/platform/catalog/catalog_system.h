// The asset catalog system's entry point: loaded resource locators, the internal-id transform hook,
// download sizes, and the operations (initialization, catalog loads, lookups, downloads, asset and
// scene loads), each an OperationHandle that completes on a later frame. Nothing here throws for
// bad content or network faults. Static, main thread only; reset between tests.
#pragma once

#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/catalog/resource_locator.h"
#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/scene_manager.h"

#include <functional>

namespace zemra {

// Locators are kept in load order. The transform hook is applied to every location before its
// internal id is used to fetch anything, settings and catalog files included. The download size of
// a bundle location is 0 when its version is cached or its transformed id is a local path (a bundle
// shipped in the package), its declared size otherwise. The operations live in
// catalog_initialization.cpp, catalog_downloads.cpp and catalog_loading.cpp. Unknown keys fail the
// operation with "Invalid key '<key>' for type <kind>".
class CatalogSystem {
public:
    using InternalIdTransform = std::function<std::string(const ResourceLocation &)>;

    static void SetInternalIdTransformFunc(InternalIdTransform transform);
    static const InternalIdTransform &InternalIdTransformFunc();
    // The id to fetch the location from: the transform's answer, or the id itself without one.
    static std::string TransformInternalId(const ResourceLocation &location);

    static const std::vector<std::shared_ptr<ResourceLocator>> &ResourceLocators();
    static void AddResourceLocator(std::shared_ptr<ResourceLocator> locator);
    static void ClearResourceLocators();
    // Locates over every locator in load order; false when none has the key.
    static bool Locate(const std::string &key, std::optional<std::type_index> type, std::vector<LocationPtr> &out);

    // Bytes still to download for a location: bundles as above; an asset location is the sum over
    // its distinct bundle dependencies.
    static int64_t GetDownloadSize(const ResourceLocation &location);
    // Bytes still to download for the bundles of all the locations, each bundle counted once.
    static int64_t GetDownloadSize(const std::vector<LocationPtr> &locations);
    // True for ids fetched over the network or from a file URL (http, https, file).
    static bool IsRemoteId(const std::string &internalId);

    // ---- initialization and catalogs
    // The settings file's id, "{StreamingAssets}/addressable/settings.json" by default.
    static void SetSettingsId(std::string id);
    static const std::string &SettingsId();
    // Reads the settings file and the catalogs it names (each through the transform) and adds
    // their locators in order; nothing is added unless every catalog loads.
    static OperationHandle Initialize();
    // Loads one more catalog from an id (path or URL, through the transform) and adds its locator.
    static OperationHandle LoadContentCatalog(const std::string &id, bool autoRelease = true);
    static void SetDisableCatalogUpdateOnStart(bool disable);
    static bool DisableCatalogUpdateOnStart();
    // Compares the ".hash" file next to the remote catalog with the hash of the loaded locator;
    // the handle's UpdateAvailable() tells the answer.
    static OperationHandle CheckForCatalogUpdate(const std::string &locatorId, const std::string &remoteCatalogId);
    // Fetches the remote catalog, checks it against its ".hash" file and replaces the locator in
    // its place; UpdateAvailable() tells whether the content changed.
    static OperationHandle UpdateCatalog(const std::string &locatorId, const std::string &remoteCatalogId);

    // ---- lookups and downloads
    // Result: Locations(), readable at once; the handle still completes on a later frame.
    static OperationHandle GetResourceLocations(const std::string &key, std::optional<std::type_index> type);
    // One download for the bundles of all the locations (and of the locations themselves when they
    // are bundles); bundles already cached or local are skipped. Download status while running.
    static OperationHandle DownloadDependencies(const std::vector<LocationPtr> &locations, bool autoRelease = false);
    static OperationHandle DownloadDependencies(const std::string &keyOrLabel, bool autoRelease = false);

    // ---- loads
    // The first location of the key that satisfies the type; Result() is the asset. The asset's
    // bundles stay loaded until the handle's last release.
    static OperationHandle LoadAsset(const std::string &key, std::optional<std::type_index> type);
    // Records of the engine's data assets are found as DataAsset; ResultAs<T> checks the class.
    template <typename T> static OperationHandle LoadAsset(const std::string &key) {
        if constexpr (std::is_base_of_v<DataAsset, T>)
            return LoadAsset(key, typeid(DataAsset));
        else
            return LoadAsset(key, typeid(T));
    }
    // Every location of the key or label that satisfies the type; Results() in location order.
    static OperationHandle LoadAssets(const std::string &key, std::optional<std::type_index> type);
    // Loads the scene asset under the key and hands its description to the engine's scene
    // loader; SceneResult() is the scene. Releasing the handle unloads the scene. The engine
    // builds a scene active as it loads it and runs one load at a time, so activateOnLoad and
    // priority change nothing.
    static OperationHandle LoadScene(const std::string &key, LoadSceneMode mode = LoadSceneMode::Single,
                                     bool activateOnLoad = true, int priority = 100);
    // Completion handlers run this many frames after their operation completes (default 1, at
    // least 1), so tests can model a slow catalog; statuses and results are not delayed.
    static void SetCompletionDelayFrames(int frames);
    static int CompletionDelayFrames();
    static bool IsBundleLoaded(const std::string &bundleName);
    static size_t LoadedBundleCount();
};

} // namespace zemra
