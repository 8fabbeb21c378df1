#include "zemra/assets/game_loader.h"

namespace zemra {

float GameLoader::PercentComplete() {
    const float n = static_cast<float>(_assetLoader.AssetConfigCount());
    const float steps = static_cast<float>(_extraLoader.size());
    if (n + steps == 0) return _isLoadCompleted ? 1.0f : 0.0f;
    const float done = _extraLoading ? static_cast<float>(_extraLoadIndex) : 0.0f;
    // While the steps run the asset list is empty, so the asset part counts as complete then.
    const float assets = _extraLoading ? 1.0f : _assetLoader.PercentComplete();
    return (done + assets * n) / (n + steps);
}

void GameLoader::StartLoad(std::function<void()> onLoadComplete) {
    _onLoadComplete = std::move(onLoadComplete);
    _assetLoader.StartLoad([this](bool succeed) { onAssetLoadComplete(succeed); });
}

void GameLoader::AddAssetLoadConfig(AssetLoadConfig config) { _assetLoader.AddLoadConfig(std::move(config)); }

void GameLoader::AddAssetLoadConfig(const std::vector<AssetLoadConfig> &configs) { _assetLoader.AddLoadConfig(configs); }

void GameLoader::AddExtraLoader(Step step) { _extraLoader.push_back(std::move(step)); }

void GameLoader::onAssetLoadComplete(bool succeed) {
    (void)succeed;
    _extraLoading = true;
    nextExtraLoad();
}

void GameLoader::nextExtraLoad() {
    ++_extraLoadIndex;
    if (_extraLoadIndex >= static_cast<int32_t>(_extraLoader.size())) {
        _isLoadCompleted = true;
        if (_onLoadComplete) _onLoadComplete();
        return;
    }
    // A step that calls its continuation twice moves the chain on once.
    _extraLoader[static_cast<size_t>(_extraLoadIndex)]([this, index = _extraLoadIndex] {
        if (index == _extraLoadIndex) nextExtraLoad();
    });
}

} // namespace zemra
