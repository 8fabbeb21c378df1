// Parsing of the number and boolean texts the data helpers store and show, in the invariant
// culture: surrounding white space allowed, an optional sign, "." as the decimal point, an
// exponent, "inf"/"infinity"/"nan" for floats, "True"/"False" in any case for booleans. Nullopt
// for anything else (and for integers outside int32). Pure functions, any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zemra::detail {

std::optional<float> ParseFloatText(std::string_view text);
std::optional<int32_t> ParseInt32Text(std::string_view text);
std::optional<bool> ParseBoolText(std::string_view text);

} // namespace zemra::detail
