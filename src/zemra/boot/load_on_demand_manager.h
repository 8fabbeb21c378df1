// The on-demand packs: bundles whose internal id holds "loadondemand_<n>" (any case) belong to pack
// n and are left out of the start-up download. The catalog scans file them here (the catalog
// stage's own scan, or SingleInit's background scan when the stage had nothing new to scan), one
// LoadOnDemand record per pack, and the game downloads a pack later with DownloadOnDemandById.
// Pack downloads wait until a scan has finished. Concurrent downloads of one pack share one
// request. A plain singleton; main thread only; reset between tests.
#pragma once

#include "zemra/boot/download_catalog_request.h"
#include "zemra/boot/load_on_demand.h"
#include "zemra/core/singleton.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace zemra {

class LoadOnDemandManager : public Singleton<LoadOnDemandManager> {
public:
    static constexpr const char *key = "LoadOnDemandManager";
    // The background scan yields once it has used this many 100 ns ticks since its last yield.
    static constexpr int64_t SliceTicks = 50001;
    using Completed = std::function<void(LoadOnDemand &)>;

    std::unordered_map<int32_t, std::shared_ptr<LoadOnDemand>> loadOnDemandMap;
    // The running download of each pack.
    std::unordered_map<int32_t, std::shared_ptr<DownloadCatalogRequest>> loadOnDemandRequestMap;

    static bool SingleInitIsFinished();
    static void SetInitIsFinished();
    // The background scan then never yields.
    static void SetInitFastMode();
    // Starts the background scan (one frame later), fire-and-forget.
    static void SingleInit();

    // Files `location` (with its bytes to download) under its pack and returns true, or returns
    // false when it belongs to no pack. A location filed twice adds its size once.
    bool IsOnDemandLocations(const LocationPtr &location, int64_t size);
    // The pack number in `key`: the first "loadondemand_" followed by decimal digits, matched on the
    // lower-cased text; false when there is none or the number does not fit 32 bits.
    static bool TryGetOnDemandId(std::string_view key, int32_t &id);
    // A pack no scan filed reads as DownloadSuccess: there is nothing to download.
    static LoadOnDemand::State GetOnDemandStateById(int32_t id);
    static std::shared_ptr<LoadOnDemand> GetOnDemandById(int32_t id);
    // Downloads the pack once a scan has finished; `completed` gets the record when the download
    // ends. An unknown pack completes at once as a success with nothing to download.
    static void DownloadOnDemandById(int32_t id, Completed completed);

private:
    static Task<> SingleInitAsync();
    static Task<> DownloadAsync(int32_t id, Completed completed);
};

} // namespace zemra
