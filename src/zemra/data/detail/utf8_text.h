// UTF-8 checks for the binary encoding: strings on the wire must be well-formed UTF-8, and text
// that is not is decoded with each ill-formed sequence replaced by U+FFFD (one per maximal
// subpart, as standard decoders do). Valid text passes through unchanged. No state; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zemra::detail {

bool IsValidUtf8(std::string_view bytes);
// `bytes` with every ill-formed sequence replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view bytes);

} // namespace zemra::detail
