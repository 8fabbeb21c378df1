// The frame-checked waits of tasks and behaviour routines (NextFrame, Delay, WaitUntil,
// WaitForSeconds), resumed by the frame loop no earlier than the next frame. Main thread only;
// the exact rules (and a g++ 12 pitfall) are documented below.
#pragma once

#include "zemra/platform/tasks/frame_scheduler.h"

#include <functional>

namespace zemra {

// `co_await NextFrame()`, `co_await Delay(ms)`, `co_await WaitUntil(pred)` and the reusable
// WaitForSeconds are each checked once a frame by FrameScheduler::Pump. Delays measure scaled game time (time scale 0
// freezes them): a delay of N ms resumes on the first frame at which N ms of scaled time have passed since the
// co_await. Usable only inside Task<T> coroutines and behaviour routines (a compile error elsewhere). With g++ 12, a
// temporary with a destructor inside a co_await expression (a lambda capturing a shared_ptr passed straight to
// WaitUntil) is destroyed twice: build the predicate or the awaiter beforehand, in a named variable or a function
// returning the awaiter.
namespace detail {

// Frame clocks are summed from float deltas: a tolerance keeps 10 x 1 ms from falling short of 10 ms.
inline constexpr double DelayTolerance = 1e-6;

class FrameWaitAwaiter : public FrameWait {
public:
    bool await_ready() const noexcept { return false; }
    template <typename P> void await_suspend(std::coroutine_handle<P> h) { Register(Suspension::Of(h)); }
    void await_resume() const { RethrowIfFailed(); }
};

class NextFrameAwaiter final : public FrameWaitAwaiter {
public:
    bool Ready() override { return true; }
};

class DelayAwaiter final : public FrameWaitAwaiter {
public:
    explicit DelayAwaiter(double seconds) : _seconds(seconds) {}
    template <typename P> void await_suspend(std::coroutine_handle<P> h) {
        _due = FrameScheduler::ScaledClock() + _seconds;
        FrameWaitAwaiter::await_suspend(h);
    }
    bool Ready() override { return FrameScheduler::ScaledClock() + DelayTolerance >= _due; }

private:
    double _seconds;
    double _due = 0;
};

class WaitUntilAwaiter final : public FrameWaitAwaiter {
public:
    explicit WaitUntilAwaiter(std::function<bool()> predicate) : _predicate(std::move(predicate)) {}
    bool Ready() override { return _predicate(); }

private:
    std::function<bool()> _predicate;
};

} // namespace detail

// Resumes on the next frame.
inline detail::NextFrameAwaiter NextFrame() { return {}; }

// Resumes once `milliseconds` of scaled game time have passed (at least one frame; 0 or less = next frame).
inline detail::DelayAwaiter Delay(int milliseconds) { return detail::DelayAwaiter(milliseconds / 1000.0); }

// Checks `predicate` once a frame from the next frame on and resumes when it returns true. An
// exception from the predicate ends the wait and is rethrown in the waiting coroutine.
inline detail::WaitUntilAwaiter WaitUntil(std::function<bool()> predicate) {
    return detail::WaitUntilAwaiter(std::move(predicate));
}

// A wait of N seconds of scaled game time that can be kept and awaited again (each co_await starts
// a fresh wait).
class WaitForSeconds {
public:
    explicit WaitForSeconds(float seconds) : _seconds(seconds) {}
    float Seconds() const { return _seconds; }
    detail::DelayAwaiter operator co_await() const { return detail::DelayAwaiter(_seconds); }

private:
    float _seconds;
};

} // namespace zemra
