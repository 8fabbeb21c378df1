// The asset manager's process-wide state, shared by its source files (loads and lookups in
// asset_manager.cpp, releases and ticks in asset_manager_release.cpp). Internal to assets/.
#pragma once

#include "zemra/assets/asset_manager.h"
#include "zemra/base/ordered_map.h"
#include "zemra/platform/catalog/scene_asset.h"
#include "zemra/runtime/heap.h"

#include <unordered_map>

namespace zemra::detail {

using AssetKeyMap = OrderedMap<std::string, AssetRequestContainer>;

struct AssetManagerState {
    std::unique_ptr<AssetUpdater> assetUpdater;
    std::vector<std::shared_ptr<AssetRequest>> assetRequestPool;
    std::vector<std::shared_ptr<AssetRequest>> releaseAssetRequests;
    std::vector<std::shared_ptr<AssetRequest>> completeRequests, toAddCompleteRequests;
    Heap<AssetRequest> heap{8};
    bool isDispatching = false;
    int32_t currentTick = 0;
    AssetKeyMap keyToDynamicAssets, keyToStaticAssets;
    std::vector<std::type_index> assetTypeIndexToType;
    std::unordered_map<std::type_index, AssetManager::LoadFunc> assetTypeToAssetsLoader, assetTypeToAssetLoader;
    // Maps replaced by a later Initialize: their requests may still wait in the heap or be held by
    // callers, and their containers must outlive them.
    std::vector<AssetKeyMap> retiredMaps;

    AssetManagerState();
};

AssetManagerState &Assets();

// The type scenes are filed, looked up and released under: the scene entry of the type list.
inline std::type_index SceneType() {
    const auto &types = Assets().assetTypeIndexToType;
    return types.empty() ? std::type_index(typeid(SceneAsset)) : types[0];
}

} // namespace zemra::detail
