// Text rules shared by the MS-NRBF reader and writer: UTF-8 validity and the 7-bit length prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zemra::detail {

// Length in bytes of the UTF-8 sequence at the start of `text`, or 0 when it is not a valid,
// shortest-form encoding of a scalar value.
size_t Utf8SequenceLength(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Appends the 1-5 byte prefix of a LengthPrefixedString.
void AppendLengthPrefix(std::string &out, uint32_t length);

} // namespace zemra::detail
