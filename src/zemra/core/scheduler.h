// The one process-wide scheduler of requests, and the behaviour that drives it once a frame.
// Requests reach it through Request::SendRequest; all state is static and reset between tests.
// Main thread only; the queue, budget and error rules are below.
#pragma once

#include "zemra/core/request.h"
#include "zemra/core/request_queue.h"
#include "zemra/platform/engine/behaviour.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

// One FIFO RequestQueue per request class (keyed by the class's simple name, created on first use
// and kept), served in ascending priority once a frame. With autoslicing on, the pass stops starting and completing
// requests once the frame's budget of real time (AutoslicingTimestep, measured on Time::RealtimeSinceStartup) is spent;
// the rest waits for the next frame. As a behaviour added to a persistent object (the hot-update manager's), it marks
// that object persistent on its first frame and runs UpdateQueues() in every Update. An exception from a request leaves
// the pass (the MaxRequests push of that pass is skipped; the engine logs it) and the next pass runs normally.
class Scheduler : public Behaviour {
public:
    static void Enqueue(std::shared_ptr<Request> request);

    // A request waits or runs in a queue merged by a pass (a queue created since the last pass is
    // not looked at).
    static bool Working();
    // Autoslicing is on and the pass has used more than its budget.
    static bool Busy();

    static bool Autoslicing();
    static void SetAutoslicing(bool value);
    static float AutoslicingTimestep();
    static void SetAutoslicingTimestep(float seconds);
    // The concurrency limit given to every queue (0 = none); existing queues take a new value at
    // the end of the next pass.
    static uint8_t MaxRequests();
    static void SetMaxRequests(uint8_t value);

    // Orders queues by ascending priority (negative, zero or positive, as a comparer).
    static int Comparison(const RequestQueue &x, const RequestQueue &y);

    // The queues merged by passes, in serving order.
    static const std::vector<RequestQueue *> &Queues();
    // The queue of a simple class name (merged or not yet), or null.
    static RequestQueue *FindQueue(const std::string &key);

    // The per-frame pass: merge new queues (sorting by priority), serve the queues in order until
    // the budget runs out, then push a changed MaxRequests into the merged queues.
    static void UpdateQueues();

    void OnFirstFrame() override;
    void Update() override { UpdateQueues(); }

private:
    static void ResizeIfNeed();
};

} // namespace zemra
