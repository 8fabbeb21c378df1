/*
 * Runs a callback as a request and reuses the request objects. CallAsync takes one from the store,
 * arms and sends it; OnStart runs the action, and OnCompleted hands the object back through
 * Recycle. The _idle flag tracks whether an object is in the store.
 */
#include "zemra/core/action_request.h"

#include "zemra/base/reset_registry.h"

#include <utility>

namespace zemra {
detail::RingQueue<std::shared_ptr<ActionRequest>> &ActionRequest::Store() {
    static detail::RingQueue<std::shared_ptr<ActionRequest>> store;
    // Clears _idle on each dropped request, so one still held elsewhere can be recycled again.
    static const bool registered = ResetRegistry::Register("ActionRequest", [] {
        while (!store.empty()) store.pop_front()->_idle = false;
    });
    (void)registered;
    return store;
}

std::shared_ptr<ActionRequest> ActionRequest::CallAsync(std::function<void()> action) {
    auto request = Create();
    // Set before sending, because OnCompleted reads it to decide on recycling.
    request->_reuse = true;
    request->Reset();
    request->action = std::move(action);
    request->SendRequest();
    return request;
}

std::shared_ptr<ActionRequest> ActionRequest::Create() {
    auto &store = Store();
    if (store.empty()) return std::make_shared<ActionRequest>();
    auto request = store.pop_front();
    request->_idle = false;
    return request;
}

void ActionRequest::Recycle(const std::shared_ptr<ActionRequest> &request) {
    // A request stored twice would be handed to two callers at once.
    if (!request || request->_idle) return;
    request->_idle = true;
    request->action = nullptr;
    Store().push_back(request);
}

size_t ActionRequest::IdleCount() { return Store().size(); }

void ActionRequest::OnStart() {
    if (action) action();
    SetResult(Result::Success);
}

void ActionRequest::OnCompleted() {
    if (_reuse) Recycle(std::static_pointer_cast<ActionRequest>(shared_from_this()));
}

} // namespace zemra
