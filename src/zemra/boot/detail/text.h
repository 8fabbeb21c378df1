// White-space trimming for the small text files of the hot update. TrimWhiteSpace removes the
// whole Unicode white-space class (debug lists, blank checks); TrimSpace removes ASCII white space
// only, the set that lenient number parsing allows around version parts. Pure functions.
#pragma once

#include <string_view>

namespace zemra::detail {

// True for U+0009-U+000D, U+0085 and the space, line and paragraph separators (U+0020, U+00A0,
// U+1680, U+2000-U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool IsWhiteSpace(char32_t codePoint);
std::string_view TrimWhiteSpace(std::string_view text);
std::string_view TrimSpace(std::string_view text);

} // namespace zemra::detail
