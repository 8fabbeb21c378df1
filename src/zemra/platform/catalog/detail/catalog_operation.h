// The shared state behind OperationHandle, and the completion pump that delivers handlers.
// Operations are completed by the catalog's own code (Succeed/Fail); handlers are queued and run
// by DispatchCompletions (the "catalog" completion pump). Internal to the catalog layer.
#pragma once

#include "zemra/platform/catalog/operation_handle.h"

#include <optional>
#include <typeindex>

namespace zemra::detail {

struct CatalogOperation : std::enable_shared_from_this<CatalogOperation> {
    std::string debugName;
    OperationStatus status = OperationStatus::None;
    bool done = false;
    std::string error;
    int refCount = 1;
    bool autoRelease = false;

    std::shared_ptr<Asset> asset;
    std::vector<std::shared_ptr<Asset>> assets;
    std::vector<LocationPtr> locations;
    Scene scene;
    bool updateAvailable = false;

    std::function<float()> progress;                // while running
    std::function<DownloadStatus()> downloadStatus; // while running and after
    std::function<void()> onReleased;               // unloads what the operation holds

    std::vector<std::pair<int, OperationHandle::Completed>> handlers;
    int nextHandlerId = 1;
    uint64_t duePump = 0; // the completion pump that runs the handlers

    void Succeed();
    void Fail(std::string why);
    void ReleaseOne();
};

std::shared_ptr<CatalogOperation> NewOperation(std::string debugName);
// Queues the operation's handlers for the next pump.
void ScheduleCompletion(const std::shared_ptr<CatalogOperation> &operation);
// Runs the handlers of operations completed before this call; auto-released operations are
// released after their handlers.
void DispatchCompletions();
// "Invalid key '<key>' for type <kind>", the error of operations on keys no locator has.
std::string InvalidKeyError(const std::string &key, std::optional<std::type_index> type);
// Handlers run this many completion pumps (frames) after the operation completes; at least 1.
void SetCompletionDelayFrames(int frames);
int CompletionDelayFrames();
// Operations whose handlers wait for the pump (tests).
size_t PendingCompletions();

} // namespace zemra::detail
