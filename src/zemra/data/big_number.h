// A number beyond the float range: a single-precision mantissa times a power of ten, kept
// normalized to 1 <= |f| < 10 (up to float rounding), zero as (0, 0). All arithmetic is single
// precision, as the game's saved values and displays expect; exponents wrap like 32-bit integers.
// A value type; any thread. GetRandom uses a process-wide generator (main thread only).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace zemra {

class BigNumber {
public:
    // The largest exponent gap at which + and - still combine their operands.
    static constexpr int32_t Precision = 9;
    static const BigNumber Zero;

    explicit BigNumber(float f = 0, int32_t digit = 0) : _f(f), _digit(digit) { Check(); }

    float f() const { return _f; }
    int32_t digit() const { return _digit; }

    // Normalizes in place: zero, infinite and NaN mantissas become (0, 0).
    BigNumber &Check();
    BigNumber &Negate() {
        _f = -_f;
        return *this;
    }
    void SetToZero() {
        _f = 0;
        _digit = 0;
    }

    friend BigNumber operator+(const BigNumber &a, const BigNumber &b);
    friend BigNumber operator-(const BigNumber &a, const BigNumber &b);
    friend BigNumber operator*(const BigNumber &a, const BigNumber &b);
    friend BigNumber operator/(const BigNumber &a, const BigNumber &b);
    friend BigNumber operator+(const BigNumber &a, float b) { return a + BigNumber(b); }
    friend BigNumber operator-(const BigNumber &a, float b) { return a - BigNumber(b); }
    friend BigNumber operator*(const BigNumber &a, float b);
    // Division by zero gives Zero.
    friend BigNumber operator/(const BigNumber &a, float b);

    friend bool operator>(const BigNumber &a, const BigNumber &b);
    friend bool operator<(const BigNumber &a, const BigNumber &b) { return b > a; }
    friend bool operator>=(const BigNumber &a, const BigNumber &b) { return !(a < b); }
    friend bool operator<=(const BigNumber &a, const BigNumber &b) { return !(a > b); }
    friend bool operator>(const BigNumber &a, float b) { return a > BigNumber(b); }
    friend bool operator<(const BigNumber &a, float b) { return a < BigNumber(b); }
    friend bool operator>=(const BigNumber &a, float b) { return a >= BigNumber(b); }
    friend bool operator<=(const BigNumber &a, float b) { return a <= BigNumber(b); }
    // Exact comparison of the stored fields, without normalizing.
    friend bool operator==(const BigNumber &a, const BigNumber &b) { return a._f == b._f && a._digit == b._digit; }

    // 10^digit × f in single precision (infinite when out of range).
    explicit operator float() const;

    // A uniform value between the two, both bounds included.
    static BigNumber GetRandom(const BigNumber &bn1, const BigNumber &bn2);
    static void SetRandomSeed(uint32_t seed);

    // "1.5 * 10^3"
    std::string ToString() const;
    bool Equals(const BigNumber &other) const { return *this == other; }
    template <typename T> bool Equals(const T &) const { return false; }
    int32_t GetHashCode() const;

private:
    struct Raw {};
    constexpr BigNumber(Raw, float f, int32_t digit) : _f(f), _digit(digit) {}

    float _f;
    int32_t _digit;
};

inline constexpr BigNumber BigNumber::Zero{BigNumber::Raw{}, 0.0f, 0};

std::ostream &operator<<(std::ostream &out, const BigNumber &value);

} // namespace zemra

template <> struct std::hash<zemra::BigNumber> {
    size_t operator()(const zemra::BigNumber &value) const { return static_cast<size_t>(value.GetHashCode()); }
};
