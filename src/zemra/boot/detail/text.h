// White-space trimming for the small text files of the hot update (debug lists, version texts).
#pragma once

#include <cctype>
#include <string_view>

namespace zemra::detail {

inline std::string_view TrimSpace(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

} // namespace zemra::detail
