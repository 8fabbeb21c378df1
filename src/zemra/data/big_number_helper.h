// Display text of big numbers with unit suffixes ("1.2K", "12.3M", "1.23aa") and back, and their
// JSON pair [f, digit]. Suffix i stands for 10^(3i): "", K, M, B, T, then "aa" to "at". Values of
// 10^72 and more cannot be shown: a warning goes to the engine's log and the text is empty. Parse
// errors throw ZemraException. The tables are constant; any thread except the warning (main).
#pragma once

#include "zemra/data/big_number.h"
#include "zemra/platform/formats/json_value.h"

#include <string>
#include <string_view>
#include <vector>

namespace zemra {

class BigNumberHelper {
public:
    // The 25 suffixes every operation here uses.
    static const std::vector<std::string> &PrefixArray();
    // A second, longer suffix list (47 entries) kept for games that show SI-like units.
    static const std::vector<std::string> &PrefixArrayTwin();

    // At most two significant digits: 1.2K, 12K, 0.1M.
    static std::string ToStringD2(const BigNumber &bn);
    // At most three significant digits: 1.23K, 12.3K, 123K.
    static std::string ToStringD3(const BigNumber &bn);
    // The number before the last digit's suffix, times 10^(3 × the suffix's index); an unknown
    // suffix counts as index -1.
    static BigNumber ToBigNumber(std::string_view text);
    static BigNumber ToBigNumber(const char *text) { return ToBigNumber(std::string_view(text)); }
    static BigNumber ToBigNumber(const std::string &text) { return ToBigNumber(std::string_view(text)); }

    // [f, digit]: the mantissa as a JSON number, the exponent as an integer.
    static JsonValue ToJson(const BigNumber &bigNumber);
    // Element 0 any JSON number (to single precision), element 1 an integer; anything else throws
    // JsonException.
    static BigNumber ToBigNumber(const JsonValue &data);
};

} // namespace zemra
