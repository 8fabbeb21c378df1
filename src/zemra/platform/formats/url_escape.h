// Makes a URL safe to send as written: every byte a URI may not hold (blanks, control characters,
// quotes, angle brackets, braces, "|", "\", "^", "`", non-ASCII UTF-8 bytes) becomes %XX, while
// reserved characters (":/?#[]@!$&'()*+,;=") and existing %xx escapes stay as they are, so escaping
// twice changes nothing. A "%" not followed by two hex digits is escaped as "%25". Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zemra {

std::string EscapeUrl(std::string_view url);

} // namespace zemra
