/*
 * Moves requests from the waiting ring to the processing list and out again once they complete.
 * One pass first fills the free slots, then walks the started requests, ticking or completing
 * each. The _queued flag follows a request through both lists, so membership is known without a
 * search.
 */
#include "zemra/core/request_queue.h"

#include "zemra/core/scheduler.h"

#include <algorithm>
#include <utility>

namespace zemra {

void RequestQueue::Enqueue(std::shared_ptr<Request> request) {
    if (request->_queued) return;
    request->_queued = true;
    queue.push_back(std::move(request));
}

bool RequestQueue::Update() {
    while (!queue.empty() && (maxRequests == 0 || processing.size() < maxRequests)) {
        processing.push_back(queue.pop_front());
        processing.back()->Start();
        // Checked after the start, so at least one waiting request with a free slot starts even in
        // a pass whose budget is already spent.
        if (Scheduler::Busy()) return false;
    }

    // Completed requests leave `processing` in one stable sweep: `kept` is where the next
    // survivor goes. Whatever way the walk ends (budget, exception), the sweep is closed.
    size_t kept = 0, next = 0;
    struct CloseSweep {
        std::vector<std::shared_ptr<Request>> &list;
        size_t &kept;
        size_t &next;
        ~CloseSweep() {
            if (kept == next) return;
            // With A, B, C, D and a stop right after completing B, kept is 1 and next is 2: C and
            // D shift down one place and the size becomes 4 - (2 - 1) = 3.
            std::move(list.begin() + static_cast<ptrdiff_t>(next), list.end(),
                      list.begin() + static_cast<ptrdiff_t>(kept));
            list.resize(list.size() - (next - kept));
        }
    } closeSweep{processing, kept, next};

    while (next < processing.size()) {
        if (processing[next]->status() == Request::Status::Complete) {
            std::shared_ptr<Request> done = std::move(processing[next++]);
            // Cleared before Complete() so that a callback can reset and resend this request;
            // otherwise Enqueue() would drop it as a duplicate.
            done->_queued = false;
            done->Complete();
            if (Scheduler::Busy()) return false;
        } else {
            Request *request = processing[next].get();
            if (kept != next) processing[kept] = std::move(processing[next]);
            // Both indices advance before OnUpdated(), so a request whose tick throws still counts
            // as a survivor.
            ++kept;
            ++next;
            request->OnUpdated();
        }
    }
    return true;
}

void RequestQueue::Clear() {
    for (auto &request : processing) request->_queued = false;
    processing.clear();
    while (!queue.empty()) queue.pop_front()->_queued = false;
}

} // namespace zemra
