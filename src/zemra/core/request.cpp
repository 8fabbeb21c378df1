/*
 * Carries a request through its states, while the queue decides when each step happens.
 * SetResult() only records the outcome; Complete() later runs the hook and the callbacks and
 * raises the flag that WaitComplete() polls. Reset() may be called from inside those callbacks, so
 * Complete() has to tolerate its own request starting a new run midway.
 */
#include "zemra/core/request.h"

#include "zemra/core/scheduler.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <utility>

namespace zemra {

void Request::SendRequest() {
    std::shared_ptr<Request> self = weak_from_this().lock();
    if (!self) throw ZemraException("Request.SendRequest: the request must be owned by a std::shared_ptr");
    Scheduler::Enqueue(std::move(self));
}

void Request::SetCompleted(Callback callback) {
    if (!callback) return;
    if (_status == Status::Complete) {
        callback(*this);
        return;
    }
    completed.push_back(std::move(callback));
}

void Request::Start() {
    if (_status != Status::Wait) return;
    _status = Status::Processing;
    OnStart();
}

bool Request::Update() {
    if (_status == Status::Complete) return false;
    OnUpdated();
    return true;
}

void Request::SetResult(Result value, std::string msg) {
    _progress = 1.0f;
    _result = value;
    _error = std::move(msg);
    _status = value != Result::Default ? Status::Complete : Status::Wait;
}

void Request::Complete() {
    // If this reads 4 and a callback calls Reset(), the counter becomes 5; the comparison at the
    // end then fails and the new run's flag stays false.
    const uint32_t generation = _generation;
    OnCompleted();
    if (!completed.empty()) {
        // Callbacks added while these run find the request Complete and run at once instead.
        std::vector<Callback> snapshot;
        // Iterating a separate vector keeps the loop valid when a callback calls Reset(), which
        // clears `completed`, or then adds callbacks for the next run.
        snapshot.swap(completed);
        try {
            for (auto &callback : snapshot) callback(*this);
        } catch (...) {
            // Callbacks added meanwhile go behind the restored snapshot, which keeps the order of
            // registration.
            for (auto &callback : completed) snapshot.push_back(std::move(callback));
            completed.swap(snapshot);
            throw;
        }
        snapshot.clear();
        if (completed.empty()) completed.swap(snapshot); // keeps the buffer for the next run
    }
    if (generation == _generation) _completedFinished = true;
}

Task<> Request::WaitComplete(std::function<void()> action) {
    // Held in the coroutine frame because the lambda below captures a bare `this`; for a request
    // without a shared owner it is null, and the caller must keep the request alive.
    const std::shared_ptr<Request> keepAlive = weak_from_this().lock();
    auto finished = [this, action = std::move(action)] {
        if (action) action();
        return _completedFinished;
    };
    if (finished()) co_return;
    co_await WaitUntil(finished);
}

void Request::Reset() {
    completed.clear();
    _status = Status::Wait;
    _progress = 0;
    _completedFinished = false;
    ++_generation;
}

std::string ToString(Request::Status status) {
    switch (status) {
    case Request::Status::Wait:
        return "Wait";
    case Request::Status::Processing:
        return "Processing";
    case Request::Status::Complete:
        return "Complete";
    }
    return "Unknown";
}

std::string ToString(Request::Result result) {
    switch (result) {
    case Request::Result::Default:
        return "Default";
    case Request::Result::Success:
        return "Success";
    case Request::Result::Failed:
        return "Failed";
    case Request::Result::Cancelled:
        return "Cancelled";
    }
    return "Unknown";
}

} // namespace zemra
