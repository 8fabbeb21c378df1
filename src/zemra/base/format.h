// Message formatting through fmt, plus the number texts that messages print, in the invariant
// culture (decimal point "."). Pure functions; the list of forms is below.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace zemra {

//   FormatFixed(v, 2)     "{0:F2}"   fixed decimals, midpoints rounded away from zero
//   FormatOptional(v, 2)  "{0:##.##}" at most N decimals, no trailing zeros, no leading zero
//   FloatText(f)          default text of a float: at most 7 significant digits
//   DoubleText(d)         default text of a double: at most 15 significant digits
//   FormatComposite(fmt, args) "{0} {1}" placeholders of a runtime pattern
using fmt::format;

std::string FormatFixed(double value, int decimals);
std::string FormatOptional(double value, int maxDecimals);
// General text with at most `digits` significant digits: no trailing zeros, no decimal point for
// whole values, exponent form ("1.5E+08", "1E-05") outside the plain range.
std::string FormatGeneral(double value, int digits);
std::string FloatText(float value);
std::string DoubleText(double value);
// Rounds to `decimals` decimals, ties to even (the banker's rounding the texts above do not use).
double RoundHalfEven(double value, int decimals);

// Replaces "{0}", "{1}", ... in a pattern known only at run time (translations, data); "{{" and
// "}}" are literal braces; a placeholder without an argument is left as written.
std::string FormatComposite(std::string_view pattern, const std::vector<std::string> &args);

} // namespace zemra
