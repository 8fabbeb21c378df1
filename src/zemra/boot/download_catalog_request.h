// Downloads the bundles of a list of locations in batches that leave a quarter of the catalog's
// web-request slots to other loads: a batch takes what is free of the limit M after the active and
// queued downloads and M / 4; the next batch starts after it ends. A failed batch does not stop
// the others; the request ends Failed, with the first failed batch's error, after the last one.
// Progress goes to an optional callback (downloaded, total) each frame and once at the end with
// the final count. Used for on-demand packs; sent like any request, its routine runs on the
// hot-update manager's scheduler. Main thread only.
#pragma once

#include "zemra/core/request.h"
#include "zemra/platform/catalog/resource_location.h"
#include "zemra/platform/tasks/frame_waits.h"
#include "zemra/platform/tasks/task.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zemra {

class DownloadCatalogRequest : public Request {
public:
    using Progress = std::function<void(int64_t downloadedBytes, int64_t totalBytes)>;

    DownloadCatalogRequest(const std::vector<LocationPtr> &locations, int64_t alreadyDownloadedBytes,
                           int64_t totalBytes, Progress downloadProgress);

    int64_t TotalBytes = 0;
    int64_t DownloadedBytes = 0;

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static Task<> RuntimeAsync(std::shared_ptr<DownloadCatalogRequest> self);
    void Report(int64_t downloaded) const;

    float _startTime = 0;
    std::deque<LocationPtr> downloadLocations;
    Progress downloadProgress;
    WaitForSeconds _waitForSeconds{0.5f};
};

} // namespace zemra
