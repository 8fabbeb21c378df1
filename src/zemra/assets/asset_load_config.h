// AssetLoadConfig: one entry of an AssetLoader's list (filled from a game's load configuration):
// what to load, how, and an optional handler that runs when that entry loaded successfully.
#pragma once

#include "zemra/assets/asset_request.h"

#include <functional>
#include <optional>
#include <string>
#include <typeindex>

namespace zemra {

struct AssetLoadConfig {
    // A key or a label.
    std::string Label;
    bool Releasable = true;
    // Absent when a configuration names an index outside the manager's type list.
    std::optional<std::type_index> AssetType;
    // Everything under the label, or one asset.
    bool MultiAsset = true;
    std::function<void(AssetRequest &)> Completed;
};

} // namespace zemra
