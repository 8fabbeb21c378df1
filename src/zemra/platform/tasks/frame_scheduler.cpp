#include "zemra/platform/tasks/frame_scheduler.h"

#include "zemra/base/reset_registry.h"

#include <vector>

namespace zemra {
namespace {

struct State {
    std::vector<FrameWait *> waits; // null = removed, compacted after a pump
    size_t count = 0;
    double clock = 0;
    int frame = 0; // frames advanced; a wait is checked from the frame after its start
    bool pumping = false;
};

State &TheState() {
    static State state;
    static const bool registered = ResetRegistry::Register("FrameScheduler", [] {
        // The frames holding the waits are destroyed by the task layer's reset.
        state.waits.clear();
        state.count = 0;
        state.clock = 0;
        state.frame = 0;
        state.pumping = false;
    });
    (void)registered;
    return state;
}

void Compact(State &state) {
    size_t out = 0;
    for (FrameWait *w : state.waits) {
        if (w) state.waits[out++] = w;
    }
    state.waits.resize(out);
}

} // namespace

FrameWait::~FrameWait() {
    if (_index >= 0) FrameScheduler::Remove(this);
}

void FrameWait::Register(detail::Suspension suspension) {
    _suspension = suspension;
    _error = nullptr;
    _startFrame = TheState().frame;
    FrameScheduler::Add(this);
}

void FrameScheduler::Add(FrameWait *wait) {
    auto &state = TheState();
    wait->_index = static_cast<std::ptrdiff_t>(state.waits.size());
    state.waits.push_back(wait);
    ++state.count;
}

void FrameScheduler::Remove(FrameWait *wait) {
    auto &state = TheState();
    auto i = static_cast<size_t>(wait->_index);
    if (i < state.waits.size() && state.waits[i] == wait) {
        state.waits[i] = nullptr;
        --state.count;
    }
    wait->_index = -1;
    // Outside a pump nothing walks the list: keep it short for long runs of short waits.
    if (!state.pumping && state.waits.size() > 64 && state.count < state.waits.size() / 2) {
        Compact(state);
        for (size_t k = 0; k < state.waits.size(); ++k) state.waits[k]->_index = static_cast<std::ptrdiff_t>(k);
    }
}

void FrameScheduler::Pump() {
    auto &state = TheState();
    const int frame = state.frame;
    state.pumping = true;
    // Waits added while pumping started this frame and are not checked before the next one.
    const size_t n = state.waits.size();
    for (size_t i = 0; i < n && i < state.waits.size(); ++i) {
        FrameWait *w = state.waits[i];
        if (!w || w->_startFrame >= frame) continue;
        bool ready;
        try {
            ready = w->Ready();
        } catch (...) {
            w->_error = std::current_exception();
            ready = true;
        }
        if (!ready) continue;
        state.waits[i] = nullptr;
        --state.count;
        w->_index = -1;
        w->_suspension.Resume(); // may destroy w (it lives in the resumed frame)
    }
    state.pumping = false;
    if (state.count != state.waits.size()) {
        Compact(state);
        for (size_t k = 0; k < state.waits.size(); ++k) state.waits[k]->_index = static_cast<std::ptrdiff_t>(k);
    }
}

void FrameScheduler::AdvanceFrame(double scaledDelta) {
    auto &state = TheState();
    ++state.frame;
    state.clock += scaledDelta;
}
int FrameScheduler::FrameCount() { return TheState().frame; }
double FrameScheduler::ScaledClock() { return TheState().clock; }
size_t FrameScheduler::WaitingCount() { return TheState().count; }

} // namespace zemra
