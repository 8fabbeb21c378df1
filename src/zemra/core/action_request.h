// The smallest request: runs one callback when the scheduler starts it and succeeds at once, so it
// completes in the pass that started it (budget permitting). CallAsync objects are pooled: a
// completed one returns to a FIFO idle store before its callbacks run, and the next CallAsync
// takes the oldest idle one, so steady use allocates nothing. Do not keep a pooled request after
// its completion: it may already run another action. Main thread only; the store is reset
// between tests. An action that throws leaves the pass; its request stays processing.
#pragma once

#include "zemra/core/detail/ring_queue.h"
#include "zemra/core/request.h"

#include <functional>
#include <memory>

namespace zemra {

class ActionRequest : public Request {
public:
    // Takes an idle request (or makes one), re-arms it with `action` and sends it.
    static std::shared_ptr<ActionRequest> CallAsync(std::function<void()> action);
    // The oldest idle request, else a new one.
    static std::shared_ptr<ActionRequest> Create();
    // Puts the request into the idle store unless it is already there; its action is released
    // (CallAsync gives it a new one).
    static void Recycle(const std::shared_ptr<ActionRequest> &request);
    // Idle requests in the store.
    static size_t IdleCount();

    bool reuse() const { return _reuse; }
    void SetReuse(bool value) { _reuse = value; }

    std::function<void()> action;

protected:
    void OnStart() override;
    void OnCompleted() override;

private:
    static detail::RingQueue<std::shared_ptr<ActionRequest>> &Store();

    bool _reuse = false;
    bool _idle = false;
};

} // namespace zemra
