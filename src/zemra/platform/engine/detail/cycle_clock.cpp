#include "zemra/platform/engine/detail/cycle_clock.h"

#include <chrono>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define ZEMRA_HAS_TSC 1
#endif

namespace zemra::detail {
namespace {

using Steady = std::chrono::steady_clock;

double SteadySeconds() { return std::chrono::duration<double>(Steady::now().time_since_epoch()).count(); }

#ifdef ZEMRA_HAS_TSC
bool InvariantCounter() {
    unsigned a, b, c, d;
    // Asks for the highest extended leaf first, because 0x80000007 may only be read where it
    // exists; bit 8 of its edx reports a constant tick rate.
    if (!__get_cpuid(0x80000000, &a, &b, &c, &d) || a < 0x80000007) return false;
    __get_cpuid(0x80000007, &a, &b, &c, &d);
    return (d & (1u << 8)) != 0;
}

struct Rate {
    double secondsPerTick = 0; // 0: no usable counter
    uint64_t ticks0 = 0;
    double seconds0 = 0;
};

// 10 ms of calibration give a rate good to about 0.01%, far below a budget's resolution.
Rate Measure() {
    Rate rate;
    if (!InvariantCounter()) return rate;
    auto start = Steady::now();
    uint64_t ticksStart = __rdtsc();
    auto end = start;
    while (end - start < std::chrono::milliseconds(10)) end = Steady::now();
    uint64_t ticksEnd = __rdtsc();
    // Without an advance there is no rate, and the unsigned difference below would be zero or
    // wrap.
    if (ticksEnd <= ticksStart) return rate;
    rate.secondsPerTick = std::chrono::duration<double>(end - start).count() / static_cast<double>(ticksEnd - ticksStart);
    rate.ticks0 = ticksEnd;
    rate.seconds0 = std::chrono::duration<double>(end.time_since_epoch()).count();
    return rate;
}
#endif

} // namespace

double CycleClockSeconds() {
#ifdef ZEMRA_HAS_TSC
    static const Rate rate = Measure();
    // A signed span: another core's counter may be a few ticks behind the calibrating one's, and an
    // unsigned difference would then read as centuries.
    if (rate.secondsPerTick > 0)
        return rate.seconds0 + static_cast<double>(static_cast<int64_t>(__rdtsc() - rate.ticks0)) * rate.secondsPerTick;
#endif
    return SteadySeconds();
}

} // namespace zemra::detail
