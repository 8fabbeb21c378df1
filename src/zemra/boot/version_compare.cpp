/*
 * Orders two dotted versions: SplitDots cuts each text into parts, ParsePart turns a part into a
 * number, and CompareVersion walks both lists until two numbers differ.
 */
#include "zemra/boot/version_compare.h"

#include "zemra/boot/detail/text.h"

#include "zemra/platform/engine/log_console.h"

#include <charconv>
#include <cstdint>
#include <vector>

namespace zemra {
namespace {

// Keeps empty parts, so "1..2" gives "1", "", "2", and an empty text gives one empty part.
std::vector<std::string> SplitDots(const std::string &text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Lenient integer parsing: version files written by hand may carry surrounding white space or a sign.
int32_t ParsePart(const std::string &part, const std::string &version) {
    std::string_view digits = detail::TrimSpace(part);
    // std::from_chars takes a minus sign but not a plus, so a plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Parsing has to reach the end of the part: "3b" counts as 0, not as 3.
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size()) {
        LogConsole::Warning("version part \"" + part + "\" of \"" + version + "\" is not a number; counted as 0");
        return 0;
    }
    return value;
}

} // namespace

int CompareVersion(const std::string &a, const std::string &b) {
    auto left = SplitDots(a), right = SplitDots(b);
    size_t n = left.size() > right.size() ? left.size() : right.size();
    for (size_t i = 0; i < n; ++i) {
        // For "1.2" against "1.2.1" the third round compares 0 with 1 and returns -1.
        int32_t x = i < left.size() ? ParsePart(left[i], a) : 0;
        int32_t y = i < right.size() ? ParsePart(right[i], b) : 0;
        if (x > y) return 1;
        if (x < y) return -1;
    }
    return 0;
}

} // namespace zemra
