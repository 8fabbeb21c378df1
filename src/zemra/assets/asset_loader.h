// AssetLoader: loads a list of AssetLoadConfig entries through the AssetManager together, reports
// the overall progress and, once every entry answered, whether all of them loaded; the entries
// that failed are kept so that RetryLoad loads just those again. Used by the game loaders. The
// callbacks come from AssetManager::Update; a loader destroyed or reset meanwhile hears nothing
// of its earlier runs. Main thread only.
#pragma once

#include "zemra/assets/asset_load_config.h"

#include <memory>
#include <optional>
#include <vector>

namespace zemra {

class AssetLoader {
public:
    using CompletedCallback = std::function<void(bool succeed)>;
    using ProgressCallback = std::function<void(float percent)>;

    AssetLoader();
    ~AssetLoader();
    AssetLoader(const AssetLoader &) = delete;
    AssetLoader &operator=(const AssetLoader &) = delete;

    // False while a run or a retry is outstanding.
    bool IsDone() const { return _isDone; }
    // The average progress of the current run's requests; with none, 1 once done and 0 before.
    float PercentComplete();
    int32_t AssetConfigCount() const { return _assetLoadConfigs ? int32_t(_assetLoadConfigs->size()) : 0; }
    int32_t FailedConfigCount() const { return int32_t(_failedLoaderConfigs.size()); }

    // Clears the list, the requests and the callbacks; the failed entries stay.
    void Reset();
    void Load(std::vector<AssetLoadConfig> assetLoadConfigs, CompletedCallback completed = nullptr,
              ProgressCallback progress = nullptr);
    void StartLoad(CompletedCallback completed = nullptr, ProgressCallback progress = nullptr);
    // Loads the failed entries again (or reports success at once when none failed).
    void RetryLoad();
    void AddLoadConfig(AssetLoadConfig config);
    void AddLoadConfig(const std::vector<AssetLoadConfig> &configs);

private:
    void loadResource(const AssetLoadConfig &config);
    void onLoadCompleted(AssetRequest *request, const AssetLoadConfig &config);
    void loadFinished(bool succeed);

    std::optional<std::vector<AssetLoadConfig>> _assetLoadConfigs;
    std::vector<std::shared_ptr<AssetRequest>> _assetRequests;
    std::vector<AssetLoadConfig> _failedLoaderConfigs;
    int32_t _needLoadCount = 0;
    ProgressCallback _progress;
    CompletedCallback _completed;
    bool _isDone = false;
    // Handlers hold it weakly, with the run they belong to.
    std::shared_ptr<AssetLoader *> _self;
    uint64_t _run = 0;
};

} // namespace zemra
