#include "zemra/platform/tasks/dispatch_scope.h"

#include "zemra/base/reset_registry.h"

#include <vector>

namespace zemra {
namespace {

struct State {
    int depth = 0;
    std::vector<std::function<void()>> pending;
};

State &TheState() {
    static State state;
    static const bool registered = ResetRegistry::Register("DispatchScope", [] {
        auto pending = std::move(state.pending);
        state = State{};
        for (auto &release : pending) release();
    });
    (void)registered;
    return state;
}

void Flush(State &state) {
    // A release may queue more (a frame destroyed with routines of its own); drain in order.
    for (size_t i = 0; i < state.pending.size(); ++i) {
        auto release = std::move(state.pending[i]);
        release();
    }
    state.pending.clear();
}

} // namespace

DispatchScope::DispatchScope() { ++TheState().depth; }

DispatchScope::~DispatchScope() {
    auto &state = TheState();
    if (--state.depth == 0 && !state.pending.empty()) {
        ++state.depth; // releases run user destructors: keep them inside a scope
        Flush(state);
        --state.depth;
    }
}

bool DispatchScope::Active() { return TheState().depth > 0; }

void DispatchScope::ReleaseWhenIdle(std::function<void()> release) {
    auto &state = TheState();
    if (state.depth == 0) {
        release();
        return;
    }
    state.pending.push_back(std::move(release));
}

} // namespace zemra
