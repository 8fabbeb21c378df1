/*
 * Pins down the exact text the number and pattern formatters produce, mainly where rounding or
 * notation could go either way. Tables pair an input with its expected string, and the input is
 * printed on a mismatch.
 */
#include "zemra/base/format.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemra {
namespace {

TEST(FormatTest, FixedTwoDecimals) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {0, "0.00"},     {1.5, "1.50"},    {2.345, "2.35"},   // 2.345 is stored just above the midpoint
        {0.125, "0.13"}, {0.375, "0.38"},  {-0.125, "-0.13"}, // exact midpoints round away from zero
        {2.675, "2.67"}, {-0.001, "0.00"}, {999.999, "1000.00"}, {1234567.891, "1234567.89"},
    };
    for (const auto &c : cases) EXPECT_EQ(FormatFixed(c.value, 2), c.text) << c.value;
    // NaN has no digits to round and becomes a fixed word.
    EXPECT_EQ(FormatFixed(std::numeric_limits<double>::quiet_NaN(), 2), "NaN");
}

// At most two decimals are kept, then trailing zeros and a lone leading zero go: 1.999 rounds to
// 2.00 and prints "2", 0.5 prints ".5", and 0 leaves an empty string.
TEST(FormatTest, OptionalDecimals) {
    struct Case {
        double value;
        const char *text;
    } cases[] = {
        {1, "1"},    {1.5, "1.5"}, {1.25, "1.25"},     {1.999, "2"},   {1023.999, "1024"},
        {0.5, ".5"}, {0, ""},      {12.3456, "12.35"}, {-2.5, "-2.5"},
    };
    for (const auto &c : cases) EXPECT_EQ(FormatOptional(c.value, 2), c.text) << c.value;
}

// Floats show up to 7 significant digits and doubles up to 15. So 1234567 stays plain as a float,
// 12345678 needs an eighth digit and switches to an exponent, and 1e15, with 16 digits, does the
// same as a double.
TEST(FormatTest, FloatAndDoubleText) {
    struct Case {
        double value;
        const char *floatText;
        const char *doubleText;
    } cases[] = {
        {1.5, "1.5", "1.5"},
        {100, "100", "100"},
        {0.1, "0.1", "0.1"},
        {-3.25, "-3.25", "-3.25"},
        {1234567, "1234567", "1234567"},
        {12345678, "1.234568E+07", "12345678"},
        {1e15, "1E+15", "1E+15"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1E-05", "1E-05"},
        {1.0 / 3, "0.3333333", "0.333333333333333"},
        {0, "0", "0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FloatText(static_cast<float>(c.value)), c.floatText) << c.value;
        EXPECT_EQ(DoubleText(c.value), c.doubleText) << c.value;
    }
}

TEST(FormatTest, RoundHalfEven) {
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.5, 0), 0);
    EXPECT_DOUBLE_EQ(RoundHalfEven(1.5, 0), 2);
    EXPECT_DOUBLE_EQ(RoundHalfEven(2.5, 0), 2);
    // 0.125 is an exact midpoint, so it goes to the even digit 2 here, while FormatFixed turns the
    // same value into "0.13".
    EXPECT_DOUBLE_EQ(RoundHalfEven(0.125, 2), 0.12);
}

TEST(FormatTest, CompositePatterns) {
    EXPECT_EQ(FormatComposite("{0} of {1}", {"a", "b"}), "a of b");
    EXPECT_EQ(FormatComposite("{1}{0}{1}", {"x", "y"}), "yxy");
    EXPECT_EQ(FormatComposite("{{0}} {0}", {"v"}), "{0} v");
    // Text that names no supplied argument is copied through: index 2 is out of range, x is no
    // number, and the last brace is never closed.
    EXPECT_EQ(FormatComposite("{2} {x} {", {"v"}), "{2} {x} {");
    EXPECT_EQ(FormatComposite("no placeholders", {}), "no placeholders");
    // 1.005 is stored slightly below the midpoint, hence 1.00.
    EXPECT_EQ(format("{} {:.2f}", "x", 1.005), "x 1.00");
}

} // namespace
} // namespace zemra
