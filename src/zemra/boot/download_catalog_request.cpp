/*
 * Works through a queue of locations, one download operation at a time, each sized to the request
 * slots free at that moment. OnStart hands the coroutine a shared pointer to the request; the
 * coroutine moves locations from the queue into a batch, adds the batch's bytes to DownloadedBytes
 * and sets the result once the queue is empty. Errors are held back until then, so the result is
 * set exactly once.
 */
#include "zemra/boot/download_catalog_request.h"

#include "zemra/base/format.h"
#include "zemra/boot/detail/stage_outcome.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/web_request_queue.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"

#include <algorithm>

namespace zemra {

DownloadCatalogRequest::DownloadCatalogRequest(const std::vector<LocationPtr> &locations,
                                               int64_t alreadyDownloadedBytes, int64_t totalBytes,
                                               Progress progress)
    : TotalBytes(totalBytes), DownloadedBytes(alreadyDownloadedBytes),
      downloadLocations(locations.begin(), locations.end()), downloadProgress(std::move(progress)) {}

void DownloadCatalogRequest::OnStart() {
    // The coroutine owns a share of the request, which keeps the members it uses alive while it is
    // suspended. The request must already be held by a shared_ptr for this call to work.
    auto self = std::static_pointer_cast<DownloadCatalogRequest>(shared_from_this());
    HotUpdateManager::Instance()->SchedulerBehaviour()->StartRoutine(RuntimeAsync(self));
    _startTime = Time::RealtimeSinceStartup();
}

void DownloadCatalogRequest::OnCompleted() {
    detail::LogStageOutcome("OnDemandCatalogRequest", _result, _error, _startTime);
    if (_result == Result::Success) LogConsole::Info("DownloadSize " + Utility::FormatBytes(uint64_t(TotalBytes)));
}

void DownloadCatalogRequest::Report(int64_t downloaded) const {
    if (downloadProgress) downloadProgress(downloaded, TotalBytes);
}

Task<> DownloadCatalogRequest::RuntimeAsync(std::shared_ptr<DownloadCatalogRequest> self) {
    self->SetProgress(0);
    LogConsole::Error(FormatComposite("===>downloadKeys {0}", {std::to_string(self->downloadLocations.size())}));
    std::string firstError;
    while (!self->downloadLocations.empty()) {
        const int limit = WebRequestQueue::MaxConcurrentRequests();
        int busy = 0;
        for (;;) {
            // With a limit of 8, one active and two queued downloads, busy is 1 + 2 + 2 = 5 and
            // the batch may take 3. Below a limit of 4 the integer division reserves nothing.
            busy = WebRequestQueue::ActiveRequests() + WebRequestQueue::QueuedOperations() + limit / 4;
            if (busy < limit) break;
            co_await self->_waitForSeconds;
        }
        // The loop above ends only with busy below limit, so the difference is at least 1: the
        // cast cannot wrap and every batch shortens the queue.
        size_t take = std::min(size_t(limit - busy), self->downloadLocations.size());
        std::vector<LocationPtr> batch(self->downloadLocations.begin(), self->downloadLocations.begin() + take);
        self->downloadLocations.erase(self->downloadLocations.begin(), self->downloadLocations.begin() + take);
        OperationHandle operation = CatalogSystem::DownloadDependencies(batch, false);
        self->Report(self->DownloadedBytes);
        while (!operation.IsDone()) {
            co_await NextFrame();
            // The operation may have ended during the awaited frame; its bytes are then added
            // once, below the loop.
            if (operation.IsDone()) break;
            int64_t batchBytes = operation.GetDownloadStatus().downloadedBytes;
            // Single precision, as the progress screens have always shown it.
            float sum = std::min(float(batchBytes + self->DownloadedBytes), float(self->TotalBytes));
            // With 30 of 100 bytes counted before and 20 in this batch, 50 is reported and
            // progress becomes 0.5.
            auto reported = static_cast<int64_t>(sum);
            self->Report(reported);
            if (self->TotalBytes > 0) self->SetProgress(float(reported) / float(self->TotalBytes));
        }
        // The final count, not the last polled frame's: bytes of the batch's last frame count too.
        self->DownloadedBytes += operation.GetDownloadStatus().downloadedBytes;
        // A failure without a text takes the status name, because an empty firstError is read as
        // success after the loop.
        if (operation.Status() != OperationStatus::Succeeded && firstError.empty())
            firstError = operation.Error().empty() ? ToString(operation.Status()) : operation.Error();
        // Released only after its byte count, status and error have been read.
        operation.Release();
    }
    self->Report(std::min(self->DownloadedBytes, self->TotalBytes));
    if (firstError.empty())
        self->SetResult(Result::Success);
    else
        self->SetResult(Result::Failed, firstError);
}

} // namespace zemra
