// Runs a game's asset entries through an AssetLoader, then a chain of extra loading steps (each
// started when the previous one calls its continuation), with one combined progress value. The
// screen-less counterpart of BaseLoader. Main thread only.
#pragma once

#include "zemra/assets/asset_loader.h"

#include <functional>
#include <vector>

namespace zemra {

class GameLoader {
public:
    using Step = std::function<void(std::function<void()> next)>;

    // (done steps + asset progress x n) / (n + steps), n the asset entries.
    float PercentComplete();
    // The asset run's result is not looked at: the steps run either way.
    void StartLoad(std::function<void()> onLoadComplete);
    void AddAssetLoadConfig(AssetLoadConfig config);
    void AddAssetLoadConfig(const std::vector<AssetLoadConfig> &configs);
    void AddExtraLoader(Step step);
    bool IsLoadCompleted() const { return _isLoadCompleted; }

private:
    void onAssetLoadComplete(bool succeed);
    void nextExtraLoad();

    AssetLoader _assetLoader;
    std::vector<Step> _extraLoader;
    int32_t _extraLoadIndex = -1;
    bool _extraLoading = false;
    bool _isLoadCompleted = false;
    std::function<void()> _onLoadComplete;
};

} // namespace zemra
