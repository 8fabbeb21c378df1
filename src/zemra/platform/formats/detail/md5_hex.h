// MD5 of a byte string as 32 lower-case hex digits, for the image-identity rule and code-file checks.
#pragma once

#include <string>
#include <string_view>

namespace zemra::detail {

std::string Md5Hex(std::string_view bytes);

} // namespace zemra::detail
