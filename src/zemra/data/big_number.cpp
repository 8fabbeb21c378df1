#include "zemra/data/big_number.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>

namespace zemra {
namespace {

constexpr uint32_t kDefaultSeed = 5489u;

std::mt19937 &Random() {
    static std::mt19937 generator(kDefaultSeed);
    static const bool registered = ResetRegistry::Register("BigNumber.Random", [] { generator.seed(kDefaultSeed); });
    (void)registered;
    return generator;
}

// Powers as the engine's float maths computes them: in double, rounded to float.
float PowF(float base, int64_t exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// The powers normalization and addition use most, computed once exactly as PowF does.
constexpr int kTableLimit = 64;
struct PowerTables {
    float tenth[2 * kTableLimit + 1]; // 0.1^p
    float ten[2 * kTableLimit + 1];   // 10^p
    PowerTables() {
        for (int p = -kTableLimit; p <= kTableLimit; ++p) {
            tenth[p + kTableLimit] = PowF(0.1f, p);
            ten[p + kTableLimit] = PowF(10, p);
        }
    }
};
const PowerTables &Powers() {
    static const PowerTables tables;
    return tables;
}
float PowTenth(int64_t p) {
    return p >= -kTableLimit && p <= kTableLimit ? Powers().tenth[p + kTableLimit] : PowF(0.1f, p);
}
float PowTen(int64_t p) { return p >= -kTableLimit && p <= kTableLimit ? Powers().ten[p + kTableLimit] : PowF(10, p); }

// Exponent arithmetic wraps like the 32-bit integers the values were saved with.
int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

} // namespace

BigNumber &BigNumber::Check() {
    if (_f == 0 || !std::isfinite(_f)) {
        SetToZero();
        return *this;
    }
    float magnitude = std::fabs(_f);
    int32_t p;
    // Products and quotients of normalized values land in these bands, where the float logarithm's
    // floor is known without computing it (the margins keep clear of its rounding at 0.1, 1, 10, 100).
    if (magnitude >= 1 && magnitude < 9.999f) {
        return *this;
    } else if (magnitude >= 10.001f && magnitude < 99.99f) {
        p = 1;
    } else if (magnitude >= 0.10001f && magnitude < 0.9999f) {
        p = -1;
    } else {
        float logarithm = static_cast<float>(std::log10(static_cast<double>(magnitude)));
        p = static_cast<int32_t>(std::floor(logarithm));
    }
    if (p == 0) return *this;
    float scale = PowTenth(p);
    if (std::isfinite(scale) && scale != 0) {
        _f = scale * _f;
    } else {
        // Below 1e-38 the float power overflows; scale in double instead of making f infinite.
        _f = static_cast<float>(static_cast<double>(_f) * std::pow(10.0, -p));
    }
    _digit = Wrap(int64_t{_digit} + p);
    return *this;
}

BigNumber operator+(const BigNumber &a, const BigNumber &b) {
    int64_t d = int64_t{a._digit} - b._digit;
    if (d > BigNumber::Precision) return a;
    if (-d > BigNumber::Precision) return b;
    return BigNumber(PowTen(-d) * b._f + a._f, a._digit);
}

BigNumber operator-(const BigNumber &a, const BigNumber &b) {
    int64_t d = int64_t{a._digit} - b._digit;
    if (d > BigNumber::Precision) return a;
    if (-d > BigNumber::Precision) return BigNumber(-b._f, b._digit);
    return BigNumber(a._f - PowTen(-d) * b._f, a._digit);
}

BigNumber operator*(const BigNumber &a, const BigNumber &b) {
    return BigNumber(a._f * b._f, Wrap(int64_t{a._digit} + b._digit));
}

BigNumber operator*(const BigNumber &a, float b) { return BigNumber(a._f * b, a._digit); }

BigNumber operator/(const BigNumber &a, const BigNumber &b) {
    if (b._f == 0) return BigNumber::Zero;
    return BigNumber(a._f / b._f, Wrap(int64_t{a._digit} - b._digit));
}

BigNumber operator/(const BigNumber &a, float b) {
    if (b == 0) return BigNumber::Zero;
    return BigNumber(a._f / b, a._digit);
}

bool operator>(const BigNumber &left, const BigNumber &right) {
    BigNumber x = left, y = right;
    x.Check();
    y.Check();
    float a = x._f, b = y._f;
    if (a > 0) return b <= 0 || y._digit < x._digit || (x._digit == y._digit && a > b);
    if (a == 0) return b < 0;
    if (b >= 0) return false;
    return x._digit < y._digit || (x._digit == y._digit && a > b);
}

BigNumber::operator float() const { return PowTen(_digit) * _f; }

BigNumber BigNumber::GetRandom(const BigNumber &bn1, const BigNumber &bn2) {
    const BigNumber &min = bn1 <= bn2 ? bn1 : bn2;
    const BigNumber &max = bn1 <= bn2 ? bn2 : bn1;
    float low = min._f;
    float high = max._f * PowTen(int64_t{max._digit} - min._digit);
    // Both bounds included: a 32-bit draw over the closed unit interval.
    double unit = static_cast<double>(Random()()) / static_cast<double>(std::mt19937::max());
    auto value = static_cast<float>(low + (static_cast<double>(high) - low) * unit);
    if (std::isfinite(low) && std::isfinite(high)) value = std::fmin(std::fmax(value, low), high);
    return BigNumber(value, min._digit);
}

void BigNumber::SetRandomSeed(uint32_t seed) { Random().seed(seed); }

std::string BigNumber::ToString() const { return FloatText(_f) + " * 10^" + std::to_string(_digit); }

int32_t BigNumber::GetHashCode() const {
    int32_t bits = 0;
    if (_f != 0) std::memcpy(&bits, &_f, sizeof bits); // +0 and -0 hash alike, as they compare equal
    return Wrap(static_cast<int64_t>(static_cast<uint32_t>(bits) * 397u)) ^ _digit;
}

std::ostream &operator<<(std::ostream &out, const BigNumber &value) { return out << value.ToString(); }

} // namespace zemra
