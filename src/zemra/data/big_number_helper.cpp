/*
 * Turns big numbers into short display text, parses such text back, and converts them to and from
 * JSON. Display splits the exponent p into q = p / 3, which picks the suffix, and the remainder r,
 * which decides where the decimal point goes. Digits beyond the shown ones are cut off, not
 * rounded, so parsing the text back can give a less precise number.
 */
#include "zemra/data/big_number_helper.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/data/detail/number_text.h"
#include "zemra/platform/engine/log_console.h"

#include <algorithm>
#include <cmath>

namespace zemra {
namespace {

// The last index of PrefixArray(), whose 25 entries run from "" to "at".
constexpr int32_t kLastSuffix = 24;

float PowF(float base, int32_t exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

// Truncation toward zero, as the integer conversions of the display code do.
int64_t Truncated(float value) {
    if (!std::isfinite(value)) return 0;
    return static_cast<int64_t>(value);
}

bool TooBig(int32_t q) {
    // The largest q let through is 23, which keeps the suffix[q + 1] lookup in ToStringD2 inside
    // the list.
    if (q < kLastSuffix) return false;
    LogConsole::Warning("The BigNumber is Too Big");
    return true;
}

float ParseFloat(std::string_view number, std::string_view text) {
    std::optional<float> value = detail::ParseFloatText(number);
    if (!value) throw ZemraException(format("BigNumberHelper.ToBigNumber: \"{0}\" is not a number", text));
    return *value;
}

} // namespace

const std::vector<std::string> &BigNumberHelper::PrefixArray() {
    static const std::vector<std::string> prefixes = [] {
        std::vector<std::string> list{"", "K", "M", "B", "T"};
        // Entry i stands for 10^(3i): "K" at index 1 for 10^3, "aa" at index 5 for 10^15.
        for (char c = 'a'; c <= 't'; ++c) list.push_back(std::string("a") + c);
        return list;
    }();
    return prefixes;
}

const std::vector<std::string> &BigNumberHelper::PrefixArrayTwin() {
    static const std::vector<std::string> prefixes{"",  "K", "M", "G", "T", "P", "E", "Z", "Y", "A",  "B", "C",
                                                   "D", "F", "H", "I", "J", "L", "N", "O", "Q", "R",  "S", "U",
                                                   "V", "W", "X", "a", "b", "c", "d", "f", "h", "i",  "j", "l",
                                                   "n", "o", "q", "r", "s", "u", "v", "w", "x", "AA", "AB"};
    return prefixes;
}

std::string BigNumberHelper::ToStringD2(const BigNumber &bn) {
    BigNumber value = bn;
    value.Check();
    int32_t p = value.digit();
    float f = value.f();
    if (p <= 1) return std::to_string(Truncated(PowF(10, p) * f));
    int32_t q = p / 3, r = p - 3 * q;
    if (TooBig(q)) return "";
    const auto &suffix = PrefixArray();
    if (r == 0) return FloatText(std::trunc(f * 10) / 10) + suffix[q];
    if (r == 1) return std::to_string(Truncated(f * 10)) + suffix[q];
    // Expressed in the next suffix up: 1.5 * 10^5 has q = 1 and r = 2, giving 1 / 10 and "M", so
    // "0.1M".
    return FloatText(std::trunc(f) / 10) + suffix[q + 1];
}

std::string BigNumberHelper::ToStringD3(const BigNumber &bn) {
    BigNumber value = bn;
    value.Check();
    int32_t p = value.digit();
    float f = value.f();
    // The small nudge undoes float error below whole numbers; away from zero, so that -5 stays -5.
    if (p <= 2) return std::to_string(Truncated(PowF(10, p) * f + std::copysign(0.001f, f)));
    int32_t q = p / 3, r = p - 3 * q;
    if (TooBig(q)) return "";
    const auto &suffix = PrefixArray();
    if (r == 0) return FloatText(std::trunc(f * 100) / 100) + suffix[q];
    // 1.234 * 10^4 has q = 1 and r = 1, giving 123 / 10 and "K", so "12.3K".
    if (r == 1) return FloatText(std::trunc(f * 100) / 10) + suffix[q];
    return std::to_string(Truncated(f * 100)) + suffix[q];
}

BigNumber BigNumberHelper::ToBigNumber(std::string_view text) {
    size_t last = text.find_last_of("0123456789");
    // Without a digit there is no place to split, so the whole text must parse as a number or the
    // call throws.
    if (last == std::string_view::npos) return BigNumber(ParseFloat(text, text), 0);
    std::string_view suffix = text.substr(last + 1);
    const auto &prefixes = PrefixArray();
    auto found = std::find(prefixes.begin(), prefixes.end(), suffix);
    int32_t index = found == prefixes.end() ? -1 : static_cast<int32_t>(found - prefixes.begin());
    // "12M" splits into 12 and index 2, giving BigNumber(12, 6), which the constructor normalizes
    // to 1.2 * 10^7.
    return BigNumber(ParseFloat(text.substr(0, last + 1), text), 3 * index);
}

JsonValue BigNumberHelper::ToJson(const BigNumber &bigNumber) {
    JsonValue pair = JsonValue::NewArray();
    pair.Append(JsonValue(static_cast<double>(bigNumber.f())));
    pair.Append(JsonValue(bigNumber.digit()));
    return pair;
}

BigNumber BigNumberHelper::ToBigNumber(const JsonValue &data) {
    // Reads the order ToJson() writes, mantissa first; the constructor normalizes the pair.
    return BigNumber(data.At(size_t{0}).ToFloat(), data.At(size_t{1}).ToInt32());
}

} // namespace zemra
