// The engine's clocks. Scaled and unscaled game time advance only when the frame loop steps
// (Engine::Step calls AdvanceFrame); the real-time clock is separate, monotonic, and injectable so
// tests can move it, even during one pass (each read calls the source). Main thread only.
#pragma once

#include <functional>

namespace zemra {

class Time {
public:
    // Scaled delta of the frame that is running (dt x time scale), seconds.
    static float DeltaTime();
    static float UnscaledDeltaTime();
    // Sums of scaled and unscaled deltas since start (or the last reset).
    static float ScaledTime();
    static float UnscaledTime();
    // Seconds since start on the real-time clock, independent of frames and time scale.
    static float RealtimeSinceStartup();
    static double RealtimeSinceStartupAsDouble();
    // Seconds on a clock that is cheap to read, for budgets checked many times a frame: only
    // differences mean anything. Follows the injected real-time source when one is set.
    static double BudgetClock();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Frames stepped so far; the frame that is running has this number.
    static int FrameCount();
    // Written by the game (GameEntry sets 30); read by a launcher that paces real frames. -1 = as fast as possible.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);

    // Replaces the real-time source (seconds since start). Null restores the process clock.
    static void SetRealtimeSource(std::function<double()> source);

    // Called by the frame loop at the start of each frame; nothing else should call it.
    static void AdvanceFrame(float dt);
};

// A real-time source for tests: starts at 0 and moves only when told to, or by `perRead` on each read.
class FakeRealtime {
public:
    explicit FakeRealtime(double perRead = 0) : _perRead(perRead) {}
    ~FakeRealtime();
    FakeRealtime(const FakeRealtime &) = delete;
    FakeRealtime &operator=(const FakeRealtime &) = delete;
    // Makes this the engine's real-time source until it is destroyed or the statics are reset.
    void Install();
    void Advance(double seconds) { _now += seconds; }
    void Set(double seconds) { _now = seconds; }
    void SetPerRead(double seconds) { _perRead = seconds; }
    double Now() const { return _now; }

private:
    double _now = 0;
    double _perRead;
    bool _installed = false;
};

} // namespace zemra
