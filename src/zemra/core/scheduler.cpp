/*
 * Finds or creates the queue for a request's class and serves all merged queues in one budgeted
 * pass. Enqueue() looks up the queue by the last type used, then by type address, then by class
 * name, each step costing more than the one before. New queues wait in `append` until the next
 * UpdateQueues(), which stamps the start time, merges and sorts them, and then runs each queue.
 * The queues call back into Busy() during the pass, so the stamp must come first.
 */
#include "zemra/core/scheduler.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/time.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace zemra {
namespace {

struct SchedulerState {
    // _Queues: by simple class name; queues are never removed.
    std::unordered_map<std::string, std::unique_ptr<RequestQueue>> queuesByKey;
    // Saves demangling the class name on every Enqueue. Keyed by type_info address: a class seen
    // through two addresses (two code images) gets two entries that find the same queue by name.
    std::unordered_map<const std::type_info *, RequestQueue *> queuesByType;
    // A one-entry cache: a run of requests of the same class skips even the hash lookup.
    const std::type_info *lastType = nullptr;
    RequestQueue *lastQueue = nullptr;
    std::vector<RequestQueue *> queues;
    detail::RingQueue<RequestQueue *> append;
    // Time::BudgetClock() at the start of the latest pass, the zero point for Busy().
    double realtimeSinceStartup = 0;
    // Starts at 0, not at MaxRequests, so the first pass pushes the limit into every queue.
    uint8_t updateMaxRequests = 0;
    bool autoslicing = true;
    float autoslicingTimestep = 1.0f / 60;
    uint8_t maxRequests = 10;
};

SchedulerState &State() {
    static SchedulerState state;
    static const bool registered = ResetRegistry::Register("Scheduler", [] {
        // Clearing lowers _queued on requests that others still hold; if the queues were just
        // destroyed, those requests would be refused as duplicates when sent again.
        for (auto &[key, queue] : state.queuesByKey) queue->Clear();
        state = SchedulerState{};
    });
    (void)registered;
    return state;
}

} // namespace

void Scheduler::Enqueue(std::shared_ptr<Request> request) {
    if (!request) throw ZemraException("Scheduler.Enqueue: request is null");
    auto &s = State();
    // Request is polymorphic, so typeid on this reference yields the derived class, which gives
    // each concrete class its own queue.
    const Request &requested = *request;
    const std::type_info *type = &typeid(requested);
    RequestQueue *queue;
    if (type == s.lastType) {
        queue = s.lastQueue;
    } else if (auto found = s.queuesByType.find(type); found != s.queuesByType.end()) {
        queue = found->second;
    } else {
        std::string key = SimpleNameOf(*type);
        auto &slot = s.queuesByKey[key];
        if (!slot) {
            slot = std::make_unique<RequestQueue>();
            slot->key = std::move(key);
            slot->maxRequests = s.maxRequests;
            slot->priority = request->priority();
            // Not added to `queues` directly, because a request's hook or callback may enqueue a
            // new class while UpdateQueues() is walking that list.
            s.append.push_back(slot.get());
        }
        queue = slot.get();
        s.queuesByType.emplace(type, queue);
    }
    s.lastType = type;
    s.lastQueue = queue;
    queue->Enqueue(std::move(request));
}

bool Scheduler::Working() {
    const auto &queues = State().queues;
    return std::any_of(queues.begin(), queues.end(), [](const RequestQueue *queue) { return queue->working(); });
}

bool Scheduler::Busy() {
    const auto &s = State();
    // With the default step of 1/60 s (about 0.0167), a pass stamped at 10.000 is not busy at
    // 10.016 but is at 10.017. Between passes the old stamp still applies.
    return s.autoslicing && Time::BudgetClock() - s.realtimeSinceStartup > s.autoslicingTimestep;
}

bool Scheduler::Autoslicing() { return State().autoslicing; }
void Scheduler::SetAutoslicing(bool value) { State().autoslicing = value; }
float Scheduler::AutoslicingTimestep() { return State().autoslicingTimestep; }
void Scheduler::SetAutoslicingTimestep(float seconds) { State().autoslicingTimestep = seconds; }
uint8_t Scheduler::MaxRequests() { return State().maxRequests; }
void Scheduler::SetMaxRequests(uint8_t value) { State().maxRequests = value; }

const std::vector<RequestQueue *> &Scheduler::Queues() { return State().queues; }

RequestQueue *Scheduler::FindQueue(const std::string &key) {
    auto &s = State();
    auto found = s.queuesByKey.find(key);
    return found == s.queuesByKey.end() ? nullptr : found->second.get();
}

int Scheduler::Comparison(const RequestQueue &x, const RequestQueue &y) {
    return x.priority < y.priority ? -1 : (x.priority > y.priority ? 1 : 0);
}

void Scheduler::UpdateQueues() {
    auto &s = State();
    s.realtimeSinceStartup = Time::BudgetClock();
    if (!s.append.empty()) {
        while (!s.append.empty()) s.queues.push_back(s.append.pop_front());
        // Needed only after a merge, since the order of the existing queues does not change
        // otherwise; queues of equal priority may end up in either order.
        std::sort(s.queues.begin(), s.queues.end(),
                  [](const RequestQueue *x, const RequestQueue *y) { return Comparison(*x, *y) < 0; });
    }
    // By index: requests only ever add queues to `append`, but stay safe if one grows the list.
    for (size_t i = 0; i < s.queues.size(); ++i) {
        // The next pass starts again from the first queue, not from where this one stopped, so
        // queues late in the order are served only when the earlier ones leave budget.
        if (!s.queues[i]->Update()) break;
    }
    ResizeIfNeed();
}

void Scheduler::OnFirstFrame() { Object()->MarkPersistent(); }

void Scheduler::ResizeIfNeed() {
    auto &s = State();
    if (s.updateMaxRequests == s.maxRequests) return;
    // Lowering the limit stops nothing already started: with 10 running and a new limit of 4, the
    // queue starts no more until fewer than 4 remain.
    for (RequestQueue *queue : s.queues) queue->maxRequests = s.maxRequests;
    s.updateMaxRequests = s.maxRequests;
}

} // namespace zemra
