#include "zemra/platform/tasks/detail/promise_base.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/tasks/dispatch_scope.h"
#include "zemra/platform/tasks/task.h"

namespace zemra::detail {
namespace {

struct Frames {
    PromiseBase *first = nullptr;
};

Frames &TheFrames() {
    static Frames frames;
    static const bool registered = ResetRegistry::Register("Tasks", [] { PromiseBase::DestroyAll(); });
    (void)registered;
    return frames;
}

} // namespace

PromiseBase::PromiseBase() {
    auto &frames = TheFrames();
    _next = frames.first;
    if (_next) _next->_prev = this;
    frames.first = this;
}

PromiseBase::~PromiseBase() {
    auto &frames = TheFrames();
    if (_prev)
        _prev->_next = _next;
    else
        frames.first = _next;
    if (_next) _next->_prev = _prev;
}

std::coroutine_handle<> PromiseBase::FinishFrame() noexcept {
    done = true;
    if (stopped) return std::noop_coroutine(); // its deferred release frees it
    if (!owner) {
        if (exception && !exceptionObserved) LogUnobservedException(exception);
        Frame().destroy();
        return std::noop_coroutine();
    }
    auto next = continuation;
    PromiseBase *nextPromise = continuationPromise;
    owner->FrameFinished(*this); // may free this frame: nothing of it is read below
    if (next && !(nextPromise && nextPromise->stopped)) return next;
    return std::noop_coroutine();
}

void PromiseBase::DestroyAll() {
    auto &frames = TheFrames();
    // Destroying a frame destroys the Task objects in it, which only detach their frames: those stay
    // listed and are destroyed in turn. Stopped frames belong to a pending release.
    for (;;) {
        PromiseBase *p = frames.first;
        while (p && p->stopped) p = p->_next;
        if (!p) return;
        if (p->owner) {
            FrameOwner *owner = p->owner;
            p->owner = nullptr;
            owner->FrameDiscarded();
        }
        p->continuation = {};
        p->Frame().destroy();
    }
}

namespace {
// Wiring set once when the library loads, not state: a reset leaves it as it is.
UnobservedExceptionSink unobservedSink = nullptr;
} // namespace

void LogUnobservedException(const std::exception_ptr &e) noexcept {
    if (!unobservedSink) return;
    try {
        unobservedSink(e);
    } catch (...) {
        // A failing sink must not take the frame loop down with it.
    }
}

void Suspension::Resume() const {
    if (promise && promise->stopped) return;
    DispatchScope scope;
    handle.resume();
}

} // namespace zemra::detail

namespace zemra {

void SetUnobservedExceptionSink(UnobservedExceptionSink sink) { detail::unobservedSink = sink; }

} // namespace zemra
