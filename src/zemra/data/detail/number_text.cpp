/*
 * Turns text into a float, int32 or bool, or into nullopt when any part of it does not fit. Both
 * number parsers trim white space, drop one leading plus and pass the rest to std::from_chars,
 * which ignores the locale and must consume all of it. The bool parser compares the trimmed text
 * with two words.
 */
#include "zemra/data/detail/number_text.h"

#include <charconv>
#include <system_error>

namespace zemra::detail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// from_chars takes "-" but not "+".
std::string_view WithoutPlus(std::string_view text) {
    // A lone "+" stays and is refused later. "+-5" keeps its plus too, since stripping it would
    // let the text pass as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

// Folds only `a`, and only A to Z; `lowerCase` must already be in lower case.
bool EqualsIgnoringCase(std::string_view a, std::string_view lowerCase) {
    if (a.size() != lowerCase.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + ('a' - 'A')) : a[i];
        if (c != lowerCase[i]) return false;
    }
    return true;
}

} // namespace

std::optional<float> ParseFloatText(std::string_view text) {
    text = WithoutPlus(Trimmed(text));
    if (text.empty()) return std::nullopt;
    const char *end = text.data() + text.size();
    float value = 0;
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // An out-of-range number still moves `stop` past its last character, so this test rejects
    // "1.5x" but lets "1e39" reach the range branch.
    if (stop != end) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Past the float range: the double rounds to infinity or zero, as the engine's parse gives.
        double wide = 0;
        auto [wideStop, wideError] = std::from_chars(text.data(), end, wide);
        // "1e39" fits a double and goes on to become infinity; "1e400" overflows the double as
        // well and gives nullopt.
        if (wideError != std::errc{} || wideStop != end) return std::nullopt;
        return static_cast<float>(wide);
    }
    if (error != std::errc{}) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInt32Text(std::string_view text) {
    text = WithoutPlus(Trimmed(text));
    if (text.empty()) return std::nullopt;
    const char *end = text.data() + text.size();
    int32_t value = 0;
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Both tests are needed: 2147483648 is consumed whole but out of range, while "12.0" parses as
    // 12 and stops at the point.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

std::optional<bool> ParseBoolText(std::string_view text) {
    text = Trimmed(text);
    if (EqualsIgnoringCase(text, "true")) return true;
    if (EqualsIgnoringCase(text, "false")) return false;
    return std::nullopt;
}

} // namespace zemra::detail
