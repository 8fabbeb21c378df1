/*
 * Holds requests back so that at most the limit run at once. Enqueue, Finished and a changed limit
 * each end in StartWaiting, which starts queued functions from the front while slots are free.
 */
#include "zemra/platform/catalog/web_request_queue.h"

#include "zemra/base/reset_registry.h"

#include <algorithm>
#include <deque>

namespace zemra {
namespace {

struct QueueState {
    int limit = WebRequestQueue::DefaultMaxConcurrentRequests;
    int active = 0;
    std::deque<std::function<void()>> waiting;
};

QueueState &State() {
    static QueueState state;
    static const bool registered = ResetRegistry::Register("WebRequestQueue", [] { state = QueueState{}; });
    (void)registered;
    return state;
}

void StartWaiting() {
    auto &s = State();
    // The function leaves the queue and takes its slot before it runs, so a nested Enqueue or
    // Finished sees correct counts. With limit 2, active 1 and three waiting, one starts.
    while (s.active < s.limit && !s.waiting.empty()) {
        auto start = std::move(s.waiting.front());
        s.waiting.pop_front();
        ++s.active;
        start();
    }
}

} // namespace

void WebRequestQueue::SetMaxConcurrentRequests(int count) {
    State().limit = std::max(1, count);
    StartWaiting();
}

int WebRequestQueue::MaxConcurrentRequests() { return State().limit; }
int WebRequestQueue::ActiveRequests() { return State().active; }
int WebRequestQueue::QueuedOperations() { return static_cast<int>(State().waiting.size()); }

void WebRequestQueue::Enqueue(std::function<void()> start) {
    State().waiting.push_back(std::move(start));
    StartWaiting();
}

void WebRequestQueue::Finished() {
    auto &s = State();
    if (s.active > 0) --s.active;
    StartWaiting();
}

} // namespace zemra
