/*
 * Registers the load configuration and its entry type as data assets, and converts the entries
 * into the form the asset loaders take.
 */
#include "zemra/assets/game_load_config.h"

#include "zemra/assets/asset_manager.h"

namespace zemra {
namespace {
// Constants in one source file are initialised in order, so the entry type is registered before
// the configuration that holds a list of it.
const auto registeredEntry = DataAssets::Register<GameLoadConfig::SingleAssetConfig>("GameLoadConfig.SingleAssetConfig")
                                 .Field("Label", &GameLoadConfig::SingleAssetConfig::Label)
                                 .Field("Releasable", &GameLoadConfig::SingleAssetConfig::Releasable)
                                 .Field("AssetType", &GameLoadConfig::SingleAssetConfig::AssetType)
                                 .Field("MultiAsset", &GameLoadConfig::SingleAssetConfig::MultiAsset);
const auto registered = DataAssets::Register<GameLoadConfig>("GameLoadConfig")
                            .Field("Name", &GameLoadConfig::Name)
                            .Field("SceneLabel", &GameLoadConfig::SceneLabel)
                            .Field("LoadConfigs", &GameLoadConfig::LoadConfigs);
} // namespace

// Gives one result per entry, in the same order, and an empty list for no entries. Nothing is
// cached, so a change to LoadConfigs shows in the next call.
std::vector<AssetLoadConfig> GameLoadConfig::Configs() const {
    (void)registeredEntry, (void)registered;
    std::vector<AssetLoadConfig> configs;
    configs.reserve(LoadConfigs.size());
    for (const auto &entry : LoadConfigs) {
        AssetLoadConfig config;
        config.Label = entry.Label;
        config.Releasable = entry.Releasable;
        config.MultiAsset = entry.MultiAsset;
        // The content stores the type as a number; the asset manager's type list turns it into the
        // type, so reordering that list changes what existing content means.
        config.AssetType = AssetManager::GetAssetType(entry.AssetType);
        configs.push_back(std::move(config));
    }
    return configs;
}

} // namespace zemra
