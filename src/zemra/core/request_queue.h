// The FIFO of one request class inside the Scheduler: starts waiting requests up to maxRequests
// at once (0 = no limit), ticks the started ones and completes those with a final result, checking
// the scheduler's frame budget after every start and every completion. Created and driven only by
// the Scheduler, on the main thread. An exception from a request's hooks or callbacks leaves
// Update() with the lists consistent: a request whose OnStart threw stays processing; one whose
// completion threw has already left; the others wait for the next pass.
#pragma once

#include "zemra/core/detail/ring_queue.h"
#include "zemra/core/request.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class RequestQueue {
public:
    // Appends the request unless it already waits or runs here.
    void Enqueue(std::shared_ptr<Request> request);
    // One pass; false when the frame's budget ran out (the scheduler stops its pass).
    bool Update();
    bool working() const { return !processing.empty() || !queue.empty(); }
    // Drops every request without completing it (test resets).
    void Clear();

    // Started requests, in start order.
    std::vector<std::shared_ptr<Request>> processing;
    detail::RingQueue<std::shared_ptr<Request>> queue;
    std::string key;
    int32_t priority = 1;
    uint8_t maxRequests = 10;
};

} // namespace zemra
