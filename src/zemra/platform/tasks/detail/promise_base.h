// What every coroutine frame of the task layer shares (tasks and behaviour routines): who owns the
// frame, whom to resume when it finishes, the exception it ended with, and the list of live frames
// that a reset destroys. Task-layer internals; main thread only.
#pragma once

#include <coroutine>
#include <exception>
#include <type_traits>

namespace zemra::detail {

class PromiseBase;

// Holds a frame: a Task object or a behaviour's routine slot.
class FrameOwner {
public:
    // The frame reached its end (result or exception stored). The owner may destroy the frame here.
    virtual void FrameFinished(PromiseBase &promise) = 0;
    // A reset destroyed the frame; the owner must forget it.
    virtual void FrameDiscarded() = 0;

protected:
    ~FrameOwner() = default;
};

class PromiseBase {
public:
    PromiseBase();
    ~PromiseBase();
    PromiseBase(const PromiseBase &) = delete;
    PromiseBase &operator=(const PromiseBase &) = delete;

    std::coroutine_handle<> Frame() const { return std::coroutine_handle<>::from_address(frameAddress); }

    // Final suspension: hands the frame to its owner, or, without one, logs an exception nobody
    // will observe and frees the frame. Returns the coroutine to resume next.
    std::coroutine_handle<> FinishFrame() noexcept;

    // Destroys every live frame that is not already waiting for a deferred release.
    static void DestroyAll();

    void *frameAddress = nullptr;
    FrameOwner *owner = nullptr; // null: detached (forgotten or its Task dropped)
    std::coroutine_handle<> continuation;
    PromiseBase *continuationPromise = nullptr;
    std::exception_ptr exception;
    bool done = false;
    bool stopped = false; // never resumed again; freed by a deferred release
    bool exceptionObserved = false;

private:
    PromiseBase *_prev = nullptr;
    PromiseBase *_next = nullptr;
};

// Hands an exception that no awaiter will see to the sink the engine installed (dropped without one).
void LogUnobservedException(const std::exception_ptr &e) noexcept;

// The awaiter every promise of the layer returns from final_suspend.
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    template <typename P> std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
        return h.promise().FinishFrame();
    }
    void await_resume() const noexcept {}
};

// A suspended coroutine of the layer, resumed from a frame pump or a completion.
struct Suspension {
    std::coroutine_handle<> handle;
    PromiseBase *promise = nullptr;

    template <typename P> static Suspension Of(std::coroutine_handle<P> h) {
        static_assert(std::is_base_of_v<PromiseBase, P>,
                      "the task layer's awaitables work inside Task<T> coroutines and behaviour routines only");
        return {h, &h.promise()};
    }
    // Resumes unless the frame was stopped meanwhile; inside a dispatch scope.
    void Resume() const;
};

} // namespace zemra::detail
