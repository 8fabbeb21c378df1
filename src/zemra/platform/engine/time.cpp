/*
 * Keeps game time and real time apart: AdvanceFrame moves the frame count, deltas and sums, while
 * the real-time readers ask a clock on each call. An injected source takes over both the real-time
 * and the budget clock. A reset replaces the whole state, which also removes that source.
 */
#include "zemra/platform/engine/time.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/detail/cycle_clock.h"

#include <chrono>

namespace zemra {
namespace {

struct Clocks {
    float delta = 0, unscaledDelta = 0, scaled = 0, unscaled = 0, timeScale = 1, fixedDelta = 0.02f;
    int frameCount = 0, targetFrameRate = -1;
    std::function<double()> realtime;
};

// Taken during static initialisation and untouched by a reset, so process real time keeps running
// across resets.
const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

Clocks &State() {
    static Clocks clocks;
    static const bool registered = ResetRegistry::Register("Time", [] { clocks = Clocks{}; });
    (void)registered;
    return clocks;
}

} // namespace

float Time::DeltaTime() { return State().delta; }
float Time::UnscaledDeltaTime() { return State().unscaledDelta; }
float Time::ScaledTime() { return State().scaled; }
float Time::UnscaledTime() { return State().unscaled; }
float Time::RealtimeSinceStartup() { return static_cast<float>(RealtimeSinceStartupAsDouble()); }

double Time::RealtimeSinceStartupAsDouble() {
    auto &s = State();
    if (s.realtime) return s.realtime();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
}

double Time::BudgetClock() {
    auto &s = State();
    if (s.realtime) return s.realtime();
    return detail::CycleClockSeconds();
}

float Time::TimeScale() { return State().timeScale; }
// Negative scales become 0, which stops scaled time while unscaled time goes on.
void Time::SetTimeScale(float scale) { State().timeScale = scale < 0 ? 0 : scale; }
int Time::FrameCount() { return State().frameCount; }
int Time::TargetFrameRate() { return State().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { State().targetFrameRate = fps; }
float Time::FixedDeltaTime() { return State().fixedDelta; }
void Time::SetFixedDeltaTime(float seconds) {
    // Zero and negative steps are ignored and the previous value stays.
    if (seconds > 0) State().fixedDelta = seconds;
}

void Time::SetRealtimeSource(std::function<double()> source) { State().realtime = std::move(source); }

void Time::AdvanceFrame(float dt) {
    auto &s = State();
    // A negative step adds no time but still counts as a frame.
    if (dt < 0) dt = 0;
    s.unscaledDelta = dt;
    // With dt 0.02 and time scale 0.5, the scaled sum grows by 0.01 and the unscaled one by 0.02.
    s.delta = dt * s.timeScale;
    s.unscaled += dt;
    s.scaled += s.delta;
    ++s.frameCount;
}

FakeRealtime::~FakeRealtime() {
    // The installed source captures this object, so it must be removed before the object goes
    // away.
    if (_installed) Time::SetRealtimeSource(nullptr);
}

void FakeRealtime::Install() {
    _installed = true;
    Time::SetRealtimeSource([this] {
        // Returns the value from before the step: from 0 with _perRead 0.5, reads give 0, 0.5, 1.
        double now = _now;
        _now += _perRead;
        return now;
    });
}

} // namespace zemra
