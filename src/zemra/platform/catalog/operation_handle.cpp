/*
 * Tracks catalog operations and tells their listeners when they end. An operation ends through
 * Succeed or Fail, which fix its status and put it in one process-wide queue; DispatchCompletions
 * has to be called repeatedly, since it alone takes due operations out and runs their handlers.
 * Handles share the operation by pointer, and its results read as empty once the reference count
 * has reached zero. Dropping the last reference also clears the content and runs the release
 * callback.
 */
#include "zemra/platform/catalog/operation_handle.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/detail/catalog_operation.h"
#include "zemra/platform/engine/log_console.h"

#include <algorithm>

namespace zemra {

std::string ToString(OperationStatus status) {
    switch (status) {
    case OperationStatus::None:
        return "None";
    case OperationStatus::Succeeded:
        return "Succeeded";
    case OperationStatus::Failed:
        return "Failed";
    }
    return "None";
}

float DownloadStatus::Percent() const {
    if (isDone || totalBytes <= 0) return 1.0f;
    // Divides in double, so large byte counts keep their precision until the result is narrowed:
    // 50 of 200 gives 0.25.
    return static_cast<float>(static_cast<double>(downloadedBytes) / static_cast<double>(totalBytes));
}

namespace detail {
namespace {

struct Pending {
    std::vector<std::shared_ptr<CatalogOperation>> queue;
    int delayFrames = 1;
    uint64_t pumps = 0; // completion pumps run so far
};

Pending &PendingState() {
    static Pending state;
    // Registered once, on first use. A reset swaps in a fresh Pending, which drops queued
    // operations without running their handlers and puts the delay back to 1.
    static const bool registered = ResetRegistry::Register("CatalogOperations", [] { state = Pending{}; });
    (void)registered;
    return state;
}

// The accessors return these by reference when a handle has nothing to show, so they need static
// lifetime.
const std::string kEmpty;
const std::vector<std::shared_ptr<Asset>> kNoAssets;
const std::vector<LocationPtr> kNoLocations;

} // namespace

std::shared_ptr<CatalogOperation> NewOperation(std::string debugName) {
    auto op = std::make_shared<CatalogOperation>();
    op->debugName = std::move(debugName);
    return op;
}

void ScheduleCompletion(const std::shared_ptr<CatalogOperation> &operation) {
    auto &state = PendingState();
    auto &q = state.queue;
    // An operation is queued at most once at a time and keeps the due pump it got first.
    if (std::find(q.begin(), q.end(), operation) != q.end()) return;
    // DispatchCompletions raises pumps before it compares: at pumps 7 a delay of 1 gives 8, the
    // next pump, and a delay of 3 gives 10. An operation that ends inside a handler therefore
    // waits for a later pump.
    operation->duePump = state.pumps + uint64_t(state.delayFrames);
    q.push_back(operation);
}

// Changes only operations scheduled from now on; queued ones keep their due pump.
void SetCompletionDelayFrames(int frames) { PendingState().delayFrames = std::max(1, frames); }
int CompletionDelayFrames() { return PendingState().delayFrames; }

// The first outcome wins, so a later Succeed or Fail changes nothing. shared_from_this needs an
// operation owned by a shared_ptr, as NewOperation makes it.
void CatalogOperation::Succeed() {
    if (done) return;
    status = OperationStatus::Succeeded;
    done = true;
    ScheduleCompletion(shared_from_this());
}

void CatalogOperation::Fail(std::string why) {
    if (done) return;
    status = OperationStatus::Failed;
    // Gives a failed operation an error text even when the caller passes none.
    error = why.empty() ? std::string("Operation failed") : std::move(why);
    done = true;
    asset = nullptr;
    assets.clear();
    ScheduleCompletion(shared_from_this());
}

void CatalogOperation::ReleaseOne() {
    if (refCount <= 0) return;
    if (--refCount > 0) return;
    handlers.clear();
    asset = nullptr;
    assets.clear();
    locations.clear();
    // Taken out of the operation before the call, so the callback runs once at most.
    if (auto release = std::move(onReleased)) {
        onReleased = nullptr;
        release();
    }
}

void DispatchCompletions() {
    auto &state = PendingState();
    ++state.pumps;
    std::vector<std::shared_ptr<CatalogOperation>> batch;
    // Moves the due operations to the tail and keeps the order in both parts: at pump 5, A, B, C
    // due at 5, 9, 5 leave B queued and A, C in the batch. They leave the queue before any handler
    // runs, because handlers may schedule more.
    auto due = std::stable_partition(state.queue.begin(), state.queue.end(),
                                     [&](const auto &op) { return op->duePump > state.pumps; });
    batch.assign(std::make_move_iterator(due), std::make_move_iterator(state.queue.end()));
    state.queue.erase(due, state.queue.end());
    for (const auto &op : batch) {
        if (!op->done || op->refCount <= 0) continue;
        // Taking the list makes each handler run once. One added during this loop lands in the
        // operation's own list and is scheduled for a later pump.
        auto handlers = std::move(op->handlers);
        op->handlers.clear();
        OperationHandle handle(op);
        for (auto &[id, handler] : handlers) {
            // A handler may release the last reference; the remaining handlers are then dropped.
            if (op->refCount <= 0) break;
            try {
                handler(handle);
            } catch (const std::exception &e) {
                LogConsole::Exception(e, "catalog: " + op->debugName);
            }
        }
        // Clearing the flag first keeps a second dispatch, caused by a handler added late, from
        // dropping another reference.
        if (op->autoRelease && op->refCount > 0) {
            op->autoRelease = false;
            op->ReleaseOne();
        }
    }
}

size_t PendingCompletions() { return PendingState().queue.size(); }

} // namespace detail

// Adds no reference: copies of a handle share one count, which only Acquire and ReleaseOne change.
OperationHandle::OperationHandle(std::shared_ptr<detail::CatalogOperation> operation) : _op(std::move(operation)) {}

bool OperationHandle::IsValid() const { return _op && _op->refCount > 0; }
OperationStatus OperationHandle::Status() const { return IsValid() ? _op->status : OperationStatus::None; }
bool OperationHandle::IsDone() const { return IsValid() && _op->done; }

float OperationHandle::PercentComplete() const {
    if (!IsValid()) return 0;
    if (_op->done) return 1;
    return _op->progress ? _op->progress() : 0;
}

// Checks the pointer only, so log messages can still name an operation that was released.
const std::string &OperationHandle::DebugName() const { return _op ? _op->debugName : detail::kEmpty; }
const std::string &OperationHandle::Error() const { return _op ? _op->error : detail::kEmpty; }

DownloadStatus OperationHandle::GetDownloadStatus() const {
    if (!IsValid()) return {};
    if (_op->downloadStatus) return _op->downloadStatus();
    return {0, 0, _op->done};
}

int OperationHandle::AddCompleted(Completed handler) {
    if (!IsValid() || !handler) return 0;
    int id = _op->nextHandlerId++;
    _op->handlers.emplace_back(id, std::move(handler));
    // A done operation may have left the queue already, so it is queued again for the new handler.
    if (_op->done) detail::ScheduleCompletion(_op);
    return id;
}

void OperationHandle::RemoveCompleted(int id) {
    if (!_op) return;
    std::erase_if(_op->handlers, [id](const auto &h) { return h.first == id; });
}

void OperationHandle::Acquire() {
    if (!IsValid()) {
        LogConsole::Error("Cannot acquire an invalid catalog operation handle " + DebugName());
        return;
    }
    ++_op->refCount;
}

void OperationHandle::Release() {
    if (!IsValid()) {
        LogConsole::Error("Release of an invalid catalog operation handle " + DebugName() + " (released already?)");
        return;
    }
    _op->ReleaseOne();
}

int OperationHandle::ReferenceCount() const { return _op ? std::max(_op->refCount, 0) : 0; }

std::shared_ptr<Asset> OperationHandle::Result() const {
    return IsValid() && _op->status == OperationStatus::Succeeded ? _op->asset : nullptr;
}

// The reference points into the operation, whose list is emptied at the last release; copy it to
// keep the assets longer.
const std::vector<std::shared_ptr<Asset>> &OperationHandle::Results() const {
    return IsValid() && _op->status == OperationStatus::Succeeded ? _op->assets : detail::kNoAssets;
}

const std::vector<LocationPtr> &OperationHandle::Locations() const {
    return IsValid() && _op->status == OperationStatus::Succeeded ? _op->locations : detail::kNoLocations;
}

Scene OperationHandle::SceneResult() const {
    return IsValid() && _op->status == OperationStatus::Succeeded ? _op->scene : Scene{};
}

bool OperationHandle::UpdateAvailable() const {
    return IsValid() && _op->status == OperationStatus::Succeeded && _op->updateAvailable;
}

} // namespace zemra
