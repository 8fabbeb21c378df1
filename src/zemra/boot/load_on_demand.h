// One on-demand pack: the bundle locations filed under it by the catalog scans, its download
// state, its size, the bytes downloaded so far and the bytes of the last second (a rate for the
// game's progress screens). Written by LoadOnDemandManager and its pack downloads; read by the
// game. Times are unscaled game time. Main thread only.
#pragma once

#include "zemra/platform/catalog/resource_location.h"

#include <cstdint>
#include <deque>
#include <unordered_set>
#include <utility>
#include <vector>
#include <string>

namespace zemra {

class LoadOnDemand {
public:
    enum class State : int32_t { UnDownload = 0, Downloading = 1, DownloadSuccess = 2, DownloadFailed = 3 };

    // Insertion order is kept beside the set, so a download asks for the bundles as they were filed.
    std::unordered_set<const ResourceLocation *> downloadLocations;
    std::vector<LocationPtr> orderedLocations;
    State state = State::UnDownload;
    int64_t TotalBytes = 0;
    // (unscaled time, byte increase) of each growth of DownloadedBytes within the last second.
    std::deque<std::pair<float, int64_t>> downloadRecord;

    // Files a location under the pack; false (and no change) when it is already there.
    bool AddLocation(const LocationPtr &location);

    int64_t DownloadedBytes() const { return _downloadedBytes; }
    // A smaller value than the current one is ignored: the count only grows.
    void SetDownloadedBytes(int64_t value);
    // Bytes downloaded during the last second.
    int64_t DonwlloadedBytes_S();
    int64_t NeedDownloadSize() const { return TotalBytes - _downloadedBytes; }

private:
    void DropOldRecords(float now);

    int64_t _downloadedBytes = 0;
};

std::string ToString(LoadOnDemand::State state);

} // namespace zemra
