// A gauge that fills up to Total and carries the overflow of its last fill into the next cycle
// (Reset starts from it). Offered to the game as a small value type; one thread at a time.
#pragma once

#include <cstdint>

namespace zemra {

class Accumulator {
public:
    float Current() const { return _current; }
    void SetCurrent(float value) { _current = value; }
    float Total() const { return _total; }
    void SetTotal(float value) { _total = value; }
    // The overflow of the last fill.
    float Remnant() const { return _remnant; }

    // Adds up to Total; the excess is kept as the remnant. Nothing is added once full.
    void Increase(float value);
    // Subtracts; at 0 or below both the value and the remnant are cleared.
    void Decrease(float value);
    bool IsFull() const { return _current >= _total; }
    // True while nothing has been added since the last Reset().
    bool IsEmpty() const;
    // Starts the next cycle from the remnant (at most Total).
    void Reset();
    void Reset(float value) { _current = value; }
    void Fill() { _current = _total; }
    // Empties the gauge; the remnant stays.
    void Deplete() { _current = 0; }
    // Current / Total, or 1 without a total.
    float GetAlpha() const { return _total > 0 ? _current / _total : 1.0f; }
    // Whole percent, halves to even; 100 without a total.
    int32_t GetPercentage() const;

private:
    float _current = 0;
    float _remnant = 0;
    float _total = 0;
};

} // namespace zemra
