// The catalog's web-request queue: bundle downloads run at most MaxConcurrentRequests() at once
// (default 8, settable); the rest wait in order. ActiveRequests() and QueuedOperations() are the
// real counts of running and waiting downloads, which callers read to leave room for other loads.
// Main thread only; reset between tests.
#pragma once

#include <functional>

namespace zemra {

class WebRequestQueue {
public:
    static constexpr int DefaultMaxConcurrentRequests = 8;

    static void SetMaxConcurrentRequests(int count); // at least 1
    static int MaxConcurrentRequests();
    static int ActiveRequests();
    static int QueuedOperations();

    // Runs `start` now when a slot is free, else when one frees; `start` must call Finished() once
    // its request ends.
    static void Enqueue(std::function<void()> start);
    static void Finished();
};

} // namespace zemra
