// Runs callbacks after a delay on a clock of its own that advances only through Update(deltaTime).
// Timer::Global() is the shared instance GameEntry feeds each frame; stale ids are ignored and
// misuse throws ZemraException. Main thread only; the firing order and reentrancy rules are below.
#pragma once

#include "zemra/runtime/heap.h"
#include "zemra/runtime/timer_id.h"
#include "zemra/runtime/timer_node_pool.h"

#include <unordered_map>

namespace zemra {

// A timer fires once, N times or until stopped, with pause and resume. Ids are (slot, version)
// pairs: unknown, finished or stale ids are ignored. Nodes are pooled: starting and stopping allocate nothing once
// the pool has grown to the peak number of timers (pausing adds an entry to the paused map).
//
// Within one Update, timers fire in expiry order, ties (within 1e-5 s) in start order. A node is
// rescheduled or recycled before its callback runs (a repeating one keeps its callback, and a copy
// runs, so an Update nested in the call fires it again), so a callback may stop its own timer, start
// new ones (due ones fire in the same Update) or Clear the timer. A repeating timer whose next
// expiry would not move past its last one (an interval of 0 or less, or too small for the clock's
// precision) fires at most once per Update: it is next due just after the current clock. A NaN
// interval, and a deltaTime that is not finite, throw ZemraException. An exception from a callback
// leaves Update; the timer stays consistent and the timers still due fire on the next Update.
class Timer {
public:
    explicit Timer(int initTimerCapacity);
    Timer(Timer &&) = default;
    Timer &operator=(Timer &&) = default;

    // The framework's shared timer (capacity 8), created on first use; reset between tests.
    static Timer &Global();

    // loop: 0 or 1 fire once, N > 1 fire N times, negative (-1) fires until stopped.
    // loopLastestTime: count each next interval from the clock at firing instead of the last expiry.
    TimerId StartTimer(TimerCallback callback, float interval, int loop = 0, bool loopLastestTime = false);
    void StopTimer(TimerId timerId);
    // Pausing a timer that is already paused throws ZemraException and changes nothing.
    void PauseTimer(TimerId timerId);
    void ResumeTimer(TimerId timerId);
    // Changes interval and loop count; resetTime restarts the interval from the current clock. True
    // when the timer is running and has been moved to its new place; false for a paused timer
    // (whose interval and loop are changed all the same) and for an unknown id.
    bool UpdateTimer(TimerId timerId, float interval, int loop, bool resetTime = false);
    void Update(float deltaTime);
    // Ends every timer; ElapsedTime keeps its value.
    void Clear();

    float ElapsedTime() const { return _elapsedTime; }
    // Running timers (paused ones are not counted).
    int TimerCount() const { return _heap.Count(); }

private:
    void Reschedule(TimerNode &node);

    int _timerNodeOrderIndex = 0;
    float _elapsedTime = 0;
    TimerNodePool _pool;
    Heap<TimerNode> _heap;
    std::unordered_map<TimerId, TimerNode *, TimerIdHash> _pausedTimers;
};

} // namespace zemra
