// The asset catalog system's entry point (static, main thread only; reset between tests). This
// part holds what every operation shares: the loaded resource locators in load order, the
// internal-id transform hook (applied to every location before its internal id is used to fetch
// anything, including settings and catalog files), and the download size of a bundle location:
// 0 when its version is cached or its transformed id is a local path (a bundle shipped in the
// package), its declared size otherwise. Then the operations, each returning an OperationHandle
// that completes on a later frame (see operation_handle.h): initialization and catalog loads
// (catalog_initialization.cpp), location lookups and downloads (catalog_downloads.cpp), asset and
// scene loads (catalog_loading.cpp). Unknown keys fail the operation with the error
// "Invalid key '<key>' for type <kind>"; nothing here throws for bad content or network faults.
#pragma once

#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/catalog/resource_locator.h"
#include "zemra/platform/engine/scene_manager.h"

#include <functional>

namespace zemra {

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
};

} // namespace zemra
