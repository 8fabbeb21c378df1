#include "zemra/runtime/timer.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zemra {
namespace {

// Both cache lines of a node: its fields and its callback.
void Prefetch(const TimerNode *node) {
    if (!node) return;
    __builtin_prefetch(node);
    __builtin_prefetch(reinterpret_cast<const char *>(node) + sizeof(TimerNode) - 1);
}

void CheckInterval(float interval) {
    if (std::isnan(interval)) throw ZemraException("定时器间隔不是数字 (interval is NaN)");
}

} // namespace

Timer::Timer(int initTimerCapacity) : _pool(initTimerCapacity), _heap(initTimerCapacity) {}

Timer &Timer::Global() {
    static Timer global(8);
    static const bool registered = ResetRegistry::Register("Timer.Global", [] { global = Timer(8); });
    (void)registered;
    return global;
}

TimerId Timer::StartTimer(TimerCallback callback, float interval, int loop, bool loopLastestTime) {
    CheckInterval(interval);
    TimerNode &node = _pool.Allocate();
    node.OrderIndex = ++_timerNodeOrderIndex;
    node.Callback = std::move(callback);
    node.Interval = interval;
    node.Loop = loop;
    node.LoopLastestTime = loopLastestTime;
    node.Pause = false;
    node.PauseRemainingTime = 0;
    node.ExpireTime = _elapsedTime + interval;
    _heap.Push(&node);
    return node.Id;
}

void Timer::StopTimer(TimerId timerId) {
    TimerNode *node = _pool.Get(timerId);
    if (node == nullptr) return;
    if (node->Pause) {
        _pausedTimers.erase(timerId);
        node->Pause = false;
    }
    _heap.Remove(node);
    _pool.Recycle(timerId);
}

void Timer::PauseTimer(TimerId timerId) {
    TimerNode *node = _pool.Get(timerId);
    if (node == nullptr) return;
    // Checked first so that a second pause keeps the remaining time of the first.
    if (node->Pause) throw ZemraException("定时器已经暂停");
    node->PauseRemainingTime = node->ExpireTime - _elapsedTime;
    _heap.Remove(node);
    node->Pause = true;
    _pausedTimers.emplace(timerId, node);
}

void Timer::ResumeTimer(TimerId timerId) {
    auto it = _pausedTimers.find(timerId);
    if (it == _pausedTimers.end()) return;
    TimerNode *node = it->second;
    node->Pause = false;
    node->ExpireTime = _elapsedTime + node->PauseRemainingTime;
    _pausedTimers.erase(it);
    _heap.Push(node);
}

bool Timer::UpdateTimer(TimerId timerId, float interval, int loop, bool resetTime) {
    TimerNode *node = _pool.Get(timerId);
    if (node == nullptr) return false;
    CheckInterval(interval);
    node->Interval = interval;
    node->Loop = loop;
    if (resetTime) node->ExpireTime = _elapsedTime + interval;
    return _heap.Update(node);
}

void Timer::Reschedule(TimerNode &node) {
    // From the clock, the next expiry must lie past it; from the last expiry, past that one (catch-up
    // fires once per interval that fits). Otherwise the loop below would never end.
    float from = node.LoopLastestTime ? _elapsedTime : node.ExpireTime;
    float next = from + node.Interval;
    if (!(next > from)) next = std::nextafter(_elapsedTime, std::numeric_limits<float>::infinity());
    node.ExpireTime = next;
    _heap.Update(&node);
}

void Timer::Update(float deltaTime) {
    if (!std::isfinite(deltaTime)) throw ZemraException("定时器时间增量无效 (deltaTime is not finite)");
    _elapsedTime += deltaTime;
    while (TimerNode *node = _heap.Top()) {
        if (!(node->ExpireTime <= _elapsedTime)) break;
        // The next top is one of the two children: fetch them while this one fires (the nodes of a
        // large timer lie far apart, so each would otherwise be a cache miss).
        Prefetch(_heap.Get(1));
        Prefetch(_heap.Get(2));
        bool last = node->Loop == 0 || (node->Loop > 0 && --node->Loop == 0);
        if (last) {
            // Recycling clears the node's callback: it is moved out first.
            TimerCallback callback = std::move(node->Callback);
            _heap.Pop();
            _pool.Recycle(node->Id);
            if (callback) callback();
            continue;
        }
        // A repeating timer keeps its callback while a copy runs, so an Update nested inside the
        // call still fires it, and the call may stop or change its own timer.
        TimerCallback callback = node->Callback;
        Reschedule(*node);
        if (callback) callback();
    }
}

void Timer::Clear() {
    _heap.Clear();
    _pool.Clear();
    _pausedTimers.clear();
    _timerNodeOrderIndex = 0;
}

} // namespace zemra
