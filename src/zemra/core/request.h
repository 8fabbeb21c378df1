// The long-running operation the scheduler runs: status, result, progress, error text and
// completion callbacks. A request is owned by std::shared_ptr and started only by SendRequest(),
// which hands it to the Scheduler; the scheduler starts it, ticks it every frame (OnUpdated) and,
// once a final result is set, completes it on its per-frame pass, so completion callbacks never
// run inside SetResult. Failures are reported through result() and error(), never thrown.
// Exceptions from the hooks or callbacks are not caught (see Complete()). Main thread only.
#pragma once

#include "zemra/platform/tasks/task.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

class RequestQueue;

class Request : public std::enable_shared_from_this<Request> {
public:
    enum class Status : int32_t { Wait = 0, Processing = 1, Complete = 2 };
    enum class Result : int32_t { Default = 0, Success = 1, Failed = 2, Cancelled = 3 };
    using Callback = std::function<void(Request &)>;

    virtual ~Request() = default;

    // Hands the request to the scheduler; sending one that waits or runs changes nothing. The
    // request must be owned by a std::shared_ptr (ZemraException otherwise).
    void SendRequest();

    // Adds a completion callback; on a request already Complete it runs at once and is not kept.
    // Null callbacks are ignored. Callbacks run in the order they were added.
    void SetCompleted(Callback callback);

    // Wait -> Processing, then OnStart(); in any other status nothing happens.
    void Start();
    // For callers that drive a request by hand: false once Complete, else OnUpdated() and true.
    bool Update();
    // Progress becomes 1; status Complete for a final result, back to Wait for Default.
    void SetResult(Result value, std::string msg = {});
    // A null message is an empty one.
    void SetResult(Result value, std::nullptr_t) { SetResult(value, std::string()); }
    // OnCompleted(), then the callbacks added so far, then CompletedFinished() becomes true. A
    // callback that throws stops the others (they stay registered) and the request never becomes
    // finished. A request re-armed by Reset() inside its own callbacks (a pooled request reused
    // at once) is not marked finished: the flag belongs to its new run.
    void Complete();
    // SetResult(Cancelled): work an override has started is not stopped.
    void Cancel() { SetResult(Result::Cancelled); }

    // Finishes once CompletedFinished() is true, checking now and then once a frame; `action`
    // runs at every check, the one that finds the request finished included (to report progress).
    // The task keeps a shared-owned request alive.
    Task<> WaitComplete(std::function<void()> action = nullptr);

    bool isDone() const { return _status == Status::Complete; }
    Result result() const { return _result; }
    Status status() const { return _status; }
    float progress() const { return _progress; }
    void SetProgress(float value) { _progress = value; }
    const std::string &error() const { return _error; }
    // Set as the very last step of Complete(); waiters watch this, not the status.
    bool CompletedFinished() const { return _completedFinished; }

    // Queues with a smaller number are served first; fixed by the first request of a class.
    virtual int priority() const { return 1; }

    // Enumerator protocol for per-frame routines that wait on a request.
    bool MoveNext() const { return !isDone(); }
    std::nullptr_t Current() const { return nullptr; }
    // Re-arms a finished request for another SendRequest: no callbacks, Wait, progress 0, not
    // finished. result() and error() keep their values.
    void Reset();

    // The callbacks not yet run, in order.
    std::vector<Callback> completed;

protected:
    virtual void OnStart() {}
    virtual void OnUpdated() {}
    virtual void OnCompleted() {}

    Result _result = Result::Default;
    Status _status = Status::Wait;
    float _progress = 0;
    std::string _error;

private:
    friend class RequestQueue;

    bool _completedFinished = false;
    // In a scheduler queue (waiting or processing): makes the duplicate check O(1).
    bool _queued = false;
    // Raised by Reset(), so Complete() can tell that its request was re-armed meanwhile.
    uint32_t _generation = 0;
};

std::string ToString(Request::Status status);
std::string ToString(Request::Result result);

} // namespace zemra
