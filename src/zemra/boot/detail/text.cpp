/*
 * Trims text at both ends without copying: results are views into the caller's text and must not
 * outlive it. One trimmer walks decoded code points, the other single bytes.
 */
#include "zemra/boot/detail/text.h"

#include "zemra/platform/formats/utf8.h"

#include <cctype>

namespace zemra::detail {

bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// One forward pass notes where the first visible code point starts and where the last one ends: "
// a b " gives begin 1 and end 4.
std::string_view TrimWhiteSpace(std::string_view text) {
    size_t begin = text.size(), end = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t at = pos;
        if (!IsWhiteSpace(Utf8::DecodeAt(text, pos))) {
            if (begin == text.size()) begin = at;
            end = pos;
        }
    }
    // Blank or empty text leaves end at 0, so begin is not below it and the view is empty.
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::string_view TrimSpace(std::string_view text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

} // namespace zemra::detail
