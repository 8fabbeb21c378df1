/*
 * Fills a gauge up to its total and turns the overflow of one fill into the starting value of the
 * next cycle.
 */
#include "zemra/data/accumulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemra {

void Accumulator::Increase(float value) {
    if (_current >= _total) {
        _current = _total;
        return;
    }
    float sum = _current + value;
    if (sum > _total) {
        // With a total of 10 and a current value of 8, adding 5 stores 3 here, and the next
        // Reset() starts from 3.
        _remnant = sum - _total;
        _current = _total;
    } else {
        _current = sum;
    }
}

void Accumulator::Decrease(float value) {
    _current -= value;
    if (_current <= 0) {
        _current = 0;
        _remnant = 0;
    }
}

bool Accumulator::IsEmpty() const { return _total > 0 && std::fabs(_current - _remnant) < 1e-30f; }

void Accumulator::Reset() { _current = std::min(_remnant, _total); }

int32_t Accumulator::GetPercentage() const {
    double p = _total > 0 ? static_cast<double>(_current) / _total * 100.0 : 100.0;
    p = std::nearbyint(p);
    // Out-of-range gauges (an infinite Current) saturate instead of overflowing the integer.
    if (std::isnan(p)) return 0;
    // The limits are compared as doubles, which hold both int32_t bounds exactly, so the cast
    // stays in range.
    return static_cast<int32_t>(
        std::clamp(p, double{std::numeric_limits<int32_t>::min()}, double{std::numeric_limits<int32_t>::max()}));
}

} // namespace zemra
