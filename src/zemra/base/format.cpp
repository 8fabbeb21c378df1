/*
 * Turns numbers into text by rearranging the digits that snprintf prints, and fills numbered
 * placeholders in patterns. FormatFixed and FormatOptional share RoundedDecimal(), while FloatText
 * and DoubleText go through FormatGeneral. The digit steps work on the absolute value, and the
 * sign is put back last. NaN and infinities are answered first because those steps expect plain
 * digits.
 */
#include "zemra/base/format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zemra {
namespace {

// Decimal digits of |value| rounded half away from zero at `decimals` places, as "123.45".
// The exact binary value is printed with spare digits first, so only true midpoints round up.
std::string RoundedDecimal(double value, int decimals) {
    // The largest double has 309 integer digits; with the point, the 30 spare digits and the
    // terminator, up to 171 decimals fit.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 30, std::fabs(value));
    std::string digits(buf);
    size_t point = digits.find('.');
    std::string intPart = digits.substr(0, point);
    std::string frac = digits.substr(point + 1);
    // Looks at the first dropped digit: 0.125 at two decimals gives 0.13, but 2.675 is stored
    // slightly below its midpoint and gives 2.67.
    bool roundUp = frac[decimals] >= '5';
    std::string kept = intPart + frac.substr(0, decimals);
    if (roundUp) {
        // The carry runs over the digits without their point: 9.99 at one decimal is kept as "99",
        // turns into "00" and gains a leading 1.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[i] == '9') kept[i--] = '0';
        if (i < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i];
    }
    // Measured after the carry, so "100" with one decimal splits into "10.0".
    size_t intLen = kept.size() - decimals;
    return decimals > 0 ? kept.substr(0, intLen) + "." + kept.substr(intLen) : kept;
}

bool IsZeroText(const std::string &text) { return text.find_first_not_of("0.") == std::string::npos; }

std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

} // namespace

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    std::string text = RoundedDecimal(value, decimals);
    // A negative value that rounds to zero loses its sign: -0.001 at two decimals gives "0.00".
    return (value < 0 && !IsZeroText(text)) ? "-" + text : text;
}

std::string FormatOptional(double value, int maxDecimals) {
    if (!std::isfinite(value)) return NonFinite(value);
    std::string text = RoundedDecimal(value, maxDecimals);
    // Zeros are stripped only behind a point; without this test "100" at zero decimals would
    // shrink to "1".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    // A value that rounds to zero gives empty text, and 0.5 gives ".5".
    if (text == "0") return "";
    if (text.rfind("0.", 0) == 0) text.erase(0, 1);
    return value < 0 ? "-" + text : text;
}

std::string FormatGeneral(double value, int digits) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return "0";
    char buf[64];
    // d.ddddde±x with `digits` significant digits, rounded from the exact value.
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, std::fabs(value));
    std::string text(buf);
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int exponent = std::atoi(text.c_str() + e + 1);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    std::string out;
    // The exponent is read after rounding, so 9999999.6 at 7 digits has exponent 7 and prints as
    // "1E+07".
    if (exponent >= digits || exponent < -4) {
        out = mantissa.substr(0, 1);
        if (mantissa.size() > 1) out += "." + mantissa.substr(1);
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out += exp;
    } else if (exponent < 0) {
        // For 0.00015 the mantissa is "15" and the exponent -4, so three zeros go between the
        // point and the digits.
        out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + mantissa;
    } else {
        size_t intLen = static_cast<size_t>(exponent) + 1;
        // Puts back zeros stripped from the integer part: 1200 arrives as "12" with an integer
        // length of 4.
        if (mantissa.size() <= intLen) {
            out = mantissa + std::string(intLen - mantissa.size(), '0');
        } else {
            out = mantissa.substr(0, intLen) + "." + mantissa.substr(intLen);
        }
    }
    return value < 0 ? "-" + out : out;
}

std::string FloatText(float value) { return FormatGeneral(value, 7); }

std::string DoubleText(double value) { return FormatGeneral(value, 15); }

double RoundHalfEven(double value, int decimals) {
    double scale = std::pow(10.0, decimals);
    // nearbyint follows the current rounding mode, which is ties to even by default: 0.125 at two
    // decimals becomes 12.5, then 12, then 0.12.
    return std::nearbyint(value * scale) / scale;
}

std::string FormatComposite(std::string_view pattern, const std::vector<std::string> &args) {
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Tested before placeholders, so "{{0}}" comes out as "{0}" and is not filled.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            ++i;
            continue;
        }
        if (c == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos) {
                std::string_view inside = pattern.substr(i + 1, close - i - 1);
                size_t n = 0, k = 0;
                while (k < inside.size() && inside[k] >= '0' && inside[k] <= '9') n = n * 10 + (inside[k++] - '0');
                // Only digits between the braces count as a placeholder. The argument is appended
                // without being scanned, so braces inside it stay as they are.
                if (k > 0 && k == inside.size() && n < args.size()) {
                    out += args[n];
                    i = close;
                    continue;
                }
            }
        }
        out += c;
    }
    return out;
}

} // namespace zemra
