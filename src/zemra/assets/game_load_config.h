// A game's load configuration, a data asset of its content ("GameLoadConfig"): the game's name, its
// main scene label and the assets to load before it starts. Configs() turns the entries into
// AssetLoadConfig entries of the asset manager's types. Read by BaseLoader.
#pragma once

#include "zemra/assets/asset_load_config.h"
#include "zemra/platform/engine/data_asset.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zemra {

class IGameLoadConfig {
public:
    virtual ~IGameLoadConfig() = default;
    virtual const std::string &GameName() const = 0;
    virtual const std::string &MainSceneLabel() const = 0;
    // A new list on every call.
    virtual std::vector<AssetLoadConfig> Configs() const = 0;
};

struct GameLoadConfig : DataAsset, IGameLoadConfig {
    struct SingleAssetConfig {
        std::string Label;
        bool Releasable = true;
        // The AssetType value (an index of the asset manager's type list).
        int32_t AssetType = 0;
        bool MultiAsset = true;
    };

    std::string Name;
    std::string SceneLabel;
    std::vector<SingleAssetConfig> LoadConfigs;

    const std::string &GameName() const override { return Name; }
    const std::string &MainSceneLabel() const override { return SceneLabel; }
    // An AssetType outside the type list gives an entry without a type.
    std::vector<AssetLoadConfig> Configs() const override;
};

} // namespace zemra
