// Keeps the coroutines that wait for a frame-checked condition (NextFrame, Delay, WaitUntil,
// WaitForSeconds) and resumes them once a frame, when Engine::Step calls Pump in its "routines and
// tasks" phase. Rules: a wait is checked no earlier than the frame after the one it started in
// (so every wait lasts at least one frame, even one that is already satisfied); ready waits resume
// in the order they started; the scheduler's scaled clock sums the scaled frame deltas in double
// precision. Main thread only; everything is dropped by ResetForTests.
#pragma once

#include "zemra/platform/tasks/detail/promise_base.h"

#include <cstddef>
#include <exception>

namespace zemra {

// One registered wait; lives in the awaiting coroutine's frame.
class FrameWait {
public:
    FrameWait() = default;
    FrameWait(const FrameWait &) : FrameWait() {}
    FrameWait &operator=(const FrameWait &) = delete;
    virtual ~FrameWait();

    // Checked once a frame; may throw (the exception is rethrown in the waiting coroutine).
    virtual bool Ready() = 0;

protected:
    void Register(detail::Suspension suspension);
    void RethrowIfFailed() const {
        if (_error) std::rethrow_exception(_error);
    }

private:
    friend class FrameScheduler;
    detail::Suspension _suspension;
    std::exception_ptr _error;
    int _startFrame = 0;
    std::ptrdiff_t _index = -1;
};

class FrameScheduler {
public:
    // Resumes every wait that is over. Called by Engine::Step only.
    static void Pump();
    // Starts the next frame: counts it and adds its scaled delta to the clock the delays measure.
    // Called by Engine::Step only, so the task layer needs nothing of the engine.
    static void AdvanceFrame(double scaledDelta);
    // Frames started since start (or the last reset).
    static int FrameCount();
    // Scaled seconds summed since start (or the last reset).
    static double ScaledClock();
    // Number of waits registered.
    static size_t WaitingCount();

private:
    friend class FrameWait;
    static void Add(FrameWait *wait);
    static void Remove(FrameWait *wait);
};

} // namespace zemra
