/*
 * Starts one AssetManager request per list entry and counts the answers down until the run can
 * report a single result. StartLoad and RetryLoad set the count, loadResource starts an entry, and
 * onLoadCompleted takes each answer, files failures for the next retry and calls loadFinished at
 * zero. The run number ties request handlers to the run that attached them, so late answers from a
 * replaced run do not touch the count.
 */
#include "zemra/assets/asset_loader.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/core/logger.h"

namespace zemra {

AssetLoader::AssetLoader() : _self(std::make_shared<AssetLoader *>(this)) {}

AssetLoader::~AssetLoader() = default;

// Entries that never got a request are left out of the average: requests at 1, 0.5 and 0 give 0.5,
// however many other entries failed to start.
float AssetLoader::PercentComplete() {
    if (_assetRequests.empty()) return _isDone ? 1.0f : 0.0f;
    float sum = 0;
    for (const auto &request : _assetRequests) sum += request->PercentComplete();
    return sum / float(_assetRequests.size());
}

void AssetLoader::Reset() {
    if (_assetLoadConfigs) _assetLoadConfigs->clear();
    _assetRequests.clear();
    _isDone = false;
    _completed = nullptr;
    _progress = nullptr;
    _needLoadCount = 0;
    // Handlers still attached to the dropped requests carry the old number and are ignored from
    // here on.
    ++_run;
}

void AssetLoader::Load(std::vector<AssetLoadConfig> assetLoadConfigs, CompletedCallback completed,
                       ProgressCallback progress) {
    _assetLoadConfigs = std::move(assetLoadConfigs);
    StartLoad(std::move(completed), std::move(progress));
}

void AssetLoader::StartLoad(CompletedCallback completed, ProgressCallback progress) {
    _completed = std::move(completed);
    _progress = std::move(progress);
    ++_run;
    if (!_assetLoadConfigs || _assetLoadConfigs->empty()) {
        loadFinished(true);
        return;
    }
    _isDone = false;
    // Set to the full size before the loop because an entry that cannot start answers inside
    // loadResource; counting up entry by entry would reach zero after the first such failure and
    // finish the run early.
    _needLoadCount = int32_t(_assetLoadConfigs->size());
    // A copy: a handler may add entries while the run starts.
    std::vector<AssetLoadConfig> configs = *_assetLoadConfigs;
    for (const auto &config : configs) loadResource(config);
}

void AssetLoader::RetryLoad() {
    if (_failedLoaderConfigs.empty()) {
        loadFinished(true);
        return;
    }
    _isDone = false;
    _needLoadCount = int32_t(_failedLoaderConfigs.size());
    // Cleared before loading, so that an entry failing again is listed again.
    std::vector<AssetLoadConfig> retry = std::move(_failedLoaderConfigs);
    _failedLoaderConfigs.clear();
    for (const auto &config : retry) loadResource(config);
}

void AssetLoader::AddLoadConfig(AssetLoadConfig config) {
    if (!_assetLoadConfigs) _assetLoadConfigs.emplace();
    _assetLoadConfigs->push_back(std::move(config));
}

void AssetLoader::AddLoadConfig(const std::vector<AssetLoadConfig> &configs) {
    if (!_assetLoadConfigs) _assetLoadConfigs.emplace();
    _assetLoadConfigs->insert(_assetLoadConfigs->end(), configs.begin(), configs.end());
}

void AssetLoader::loadResource(const AssetLoadConfig &config) {
    std::shared_ptr<AssetRequest> request;
    try {
        if (!config.AssetType) throw ZemraException("Asset load entry '" + config.Label + "' has no asset type");
        request = config.MultiAsset ? AssetManager::LoadAssets(config.Label, *config.AssetType, config.Releasable)
                                    : AssetManager::LoadAsset(config.Label, *config.AssetType, config.Releasable);
    } catch (const ZemraException &e) {
        // An entry that cannot even start counts as failed, so the run still ends and a retry
        // can try it again.
        Logger::Error(e.what());
        onLoadCompleted(nullptr, config);
        return;
    }
    _assetRequests.push_back(request);
    if (config.Completed) {
        // Captures only the handler, not the loader, so it does not depend on the loader's
        // lifetime.
        request->AddCompleted([own = config.Completed](AssetRequest &done) {
            if (done.Succeed()) own(done);
        });
    }
    std::weak_ptr<AssetLoader *> self = _self;
    // The entry is captured by value, since the vector it came from is gone once StartLoad or
    // RetryLoad returns.
    request->AddCompleted([self, run = _run, config](AssetRequest &done) {
        auto loader = self.lock();
        if (loader && (*loader)->_run == run) (*loader)->onLoadCompleted(&done, config);
    });
}

void AssetLoader::onLoadCompleted(AssetRequest *request, const AssetLoadConfig &config) {
    // With three entries of which one fails, the count goes 3, 2, 1, 0 and the last answer reports
    // false, leaving one entry for RetryLoad.
    --_needLoadCount;
    if (!request || !request->Succeed()) _failedLoaderConfigs.push_back(config);
    if (_progress) _progress(PercentComplete());
    if (_needLoadCount == 0) loadFinished(_failedLoaderConfigs.empty());
}

void AssetLoader::loadFinished(bool succeed) {
    _isDone = true;
    // Emptied before the callback, so that PercentComplete already reads 1 inside it.
    _assetRequests.clear();
    if (_completed) _completed(succeed);
}

} // namespace zemra
