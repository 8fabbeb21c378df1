/*
 * Checks numbers kept as a float mantissa and a decimal exponent, and their conversion to short
 * display text and JSON. Construction brings each value into a normal form, on which arithmetic,
 * comparison and hashing rely. The helper tests then turn such values into suffixed text like 1.2K
 * and read it back. Several expected values record exact float rounding or cut digits, so they
 * change if the order of the calculations does.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/big_number.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <unordered_set>

namespace zemra {
namespace {

// The mantissa is compared with a tolerance of a few float steps, the exponent exactly. The value
// is printed on failure to identify the case.
void ExpectFields(const BigNumber &value, float f, int32_t digit) {
    EXPECT_FLOAT_EQ(value.f(), f) << value;
    EXPECT_EQ(value.digit(), digit) << value;
}

TEST(BigNumberTest, ConstructionNormalizes) {
    ExpectFields(BigNumber(1234), 1.234f, 3);
    ExpectFields(BigNumber(0.05f), 5, -2);
    // -250 * 10^1 is moved two places to -2.5 * 10^3; the sign stays with the mantissa.
    ExpectFields(BigNumber(-250, 1), -2.5f, 3);
    EXPECT_EQ(BigNumber(0), BigNumber::Zero);
    // Infinity and NaN have no normal form and become Zero, whatever exponent was given.
    EXPECT_EQ(BigNumber(std::numeric_limits<float>::infinity(), 4), BigNumber::Zero);
    EXPECT_EQ(BigNumber(std::nanf(""), 4), BigNumber::Zero);
}

TEST(BigNumberTest, NormalizationRoundsInSinglePrecision) {
    // Compared exactly on purpose: 9.9000006 is the result of float steps, and a more precise
    // calculation would give a different mantissa and so break equality with existing values.
    EXPECT_EQ(BigNumber(99).f(), 9.9000006f);
    EXPECT_EQ(BigNumber(99).digit(), 1);
    EXPECT_EQ(BigNumber(100).f(), 1.0000001f);
    EXPECT_EQ(BigNumber(100).digit(), 2);
}

TEST(BigNumberTest, TinyMantissasStayFinite) {
    // These values lie below the smallest normal float, where scaling in a single step could
    // overflow to infinity.
    for (float value : {1e-40f, -3e-39f, std::numeric_limits<float>::denorm_min()}) {
        BigNumber tiny(value);
        EXPECT_TRUE(std::isfinite(tiny.f())) << value;
        // The power is taken in double, because 10^-45 would be lost in float. The tolerance is a
        // thousandth of the value.
        EXPECT_NEAR(tiny.f() * std::pow(10.0, tiny.digit()), value, std::fabs(value) * 1e-3) << value;
    }
}

TEST(BigNumberTest, AdditionAndSubtractionWithinPrecision) {
    // Ten decimal places apart, the smaller number is below what a float mantissa can hold, so the
    // sum equals the larger one.
    ExpectFields(BigNumber(1, 10) + BigNumber(1, 0), 1, 10);
    ExpectFields(BigNumber(1, 9) + BigNumber(1, 0), 1, 9);
    ExpectFields(BigNumber(1, 0) + BigNumber(1, 10), 1, 10);
    ExpectFields(BigNumber(5, 3) + BigNumber(5, 2), 5.5f, 3);
    EXPECT_EQ(BigNumber(5, 3) - BigNumber(5, 3), BigNumber::Zero);
    // The larger number is on the right, so it decides the result and its sign flips: 1 - 10^20
    // gives -10^20.
    ExpectFields(BigNumber(1, 0) - BigNumber(1, 20), -1, 20);
    ExpectFields(BigNumber(1, 20) - BigNumber(1, 0), 1, 20);
    ExpectFields(BigNumber(1, 3) + 500.0f, 1.5f, 3);
    ExpectFields(BigNumber(1, 3) - 500.0f, 5, 2);
}

TEST(BigNumberTest, MultiplicationAndDivision) {
    // 5 * 4 = 20 with exponent 3 + 2 = 5 is normalized to 2 * 10^6.
    ExpectFields(BigNumber(5, 3) * BigNumber(4, 2), 2, 6);
    ExpectFields(BigNumber(5, 3) * 3.0f, 1.5f, 4);
    ExpectFields(BigNumber(1, 3) / BigNumber(4, 1), 2.5f, 1);
    ExpectFields(BigNumber(1, 3) / 4.0f, 2.5f, 2);
    // Division by zero gives Zero and does not throw, so callers get no signal from it.
    EXPECT_EQ(BigNumber(1, 3) / BigNumber::Zero, BigNumber::Zero);
    EXPECT_EQ(BigNumber(1, 3) / 0.0f, BigNumber::Zero);
}

TEST(BigNumberTest, ExponentsWrapInsteadOfOverflowing) {
    // The largest exponent plus 1 wraps round to the smallest, turning a huge number into a tiny
    // one.
    BigNumber huge(1, std::numeric_limits<int32_t>::max());
    EXPECT_EQ((huge * BigNumber(1, 1)).digit(), std::numeric_limits<int32_t>::min());
}

TEST(BigNumberTest, ComparisonBySignThenExponentThenMantissa) {
    struct Case {
        BigNumber a, b;
        bool greater;
    };
    // For negative numbers the larger exponent means the smaller value: -20 is not greater than
    // -2. For positive ones the exponent outweighs the mantissa, as in 1 * 10^5 against 9 * 10^4.
    const Case cases[] = {
        {BigNumber(2, 0), BigNumber(-3, 5), true},   {BigNumber(-2, 1), BigNumber(-3, 1), true},
        {BigNumber(-2, 1), BigNumber(-2, 0), false}, {BigNumber(0, 0), BigNumber(-1, 0), true},
        {BigNumber(0, 0), BigNumber(1, 0), false},   {BigNumber(1, 5), BigNumber(9, 4), true},
        {BigNumber(1, 5), BigNumber(1, 5), false},   {BigNumber(-1, 5), BigNumber(-1, 2), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.a > c.b, c.greater) << c.a << " > " << c.b;
        EXPECT_EQ(c.b < c.a, c.greater);
        EXPECT_EQ(c.a <= c.b, !c.greater);
    }
    EXPECT_TRUE(BigNumber(1, 5) >= BigNumber(1, 5));
    EXPECT_TRUE(BigNumber(1, 3) > 999.0f);
    EXPECT_TRUE(BigNumber(1, 3) <= 1000.0f);
    EXPECT_TRUE(BigNumber(1, 2) != BigNumber(1, 3));
}

TEST(BigNumberTest, TextHashAndConversion) {
    EXPECT_EQ(BigNumber(1.5f, 3).ToString(), "1.5 * 10^3");
    EXPECT_EQ(static_cast<float>(BigNumber(1.5f, 3)), 1500.0f);
    // The largest float is about 3.4 * 10^38, so 10^39 converts to infinity.
    EXPECT_EQ(static_cast<float>(BigNumber(1, 39)), std::numeric_limits<float>::infinity());
    EXPECT_EQ(BigNumber(1.5f, 3).GetHashCode(), BigNumber(1.5f, 3).GetHashCode());
    EXPECT_NE(BigNumber(1.5f, 3).GetHashCode(), BigNumber(1.5f, 4).GetHashCode());
    std::unordered_set<BigNumber> set{BigNumber(2, 1), BigNumber(2, 1), BigNumber(3, 1)};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_TRUE(BigNumber(2, 1).Equals(BigNumber(2, 1)));
    // False although 2 * 10^1 is the same quantity as 20: the argument is not a BigNumber.
    EXPECT_FALSE(BigNumber(2, 1).Equals(20));
    BigNumber value(2, 1);
    EXPECT_EQ(value.Negate().f(), -2);
    value.SetToZero();
    EXPECT_EQ(value, BigNumber::Zero);
}

TEST(BigNumberTest, RandomStaysBetweenTheBounds) {
    // A fixed seed makes the 200 draws repeatable, so a failure can be reproduced.
    BigNumber::SetRandomSeed(7);
    const BigNumber low(2, 3), high(5, 4);
    for (int i = 0; i < 200; ++i) {
        // The upper bound is passed first, which shows that the bounds may come in either order.
        BigNumber r = BigNumber::GetRandom(high, low);
        EXPECT_TRUE(r >= low && r <= high) << r;
    }
    ExpectFields(BigNumber::GetRandom(BigNumber(3, 2), BigNumber(3, 2)), 3, 2);
}

// One value with its expected text from ToStringD2 and from ToStringD3.
struct TextCase {
    BigNumber value;
    const char *d2;
    const char *d3;
};

TEST(BigNumberHelperTest, DisplayTextWithSuffixes) {
    // Digits are cut, not rounded: 999 gives 0.9K in the two-digit form. That form moves to the
    // next suffix as soon as three whole digits would be needed, so 123456 reads 0.1M there and
    // 123K in the three-digit form.
    const TextCase cases[] = {
        {BigNumber(1), "1", "1"},
        {BigNumber(0.5f), "0", "0"},
        {BigNumber(99), "99", "99"},
        {BigNumber(100), "0.1K", "100"},
        {BigNumber(999), "0.9K", "999"},
        {BigNumber(1000), "1K", "1K"},
        {BigNumber(1234), "1.2K", "1.23K"},
        {BigNumber(12345), "12K", "12.3K"},
        {BigNumber(1.23456f, 5), "0.1M", "123K"},
        {BigNumber(1.234567f, 6), "1.2M", "1.23M"},
        {BigNumber(-1234), "-1.2K", "-1.23K"},
        {BigNumber(-5), "-5", "-5"},
        {BigNumber(-999), "-0.9K", "-999"},
        {BigNumber(4.5f, 9), "4.5B", "4.5B"},
        {BigNumber(1, 12), "1T", "1T"},
        {BigNumber(1, 15), "1aa", "1aa"},
        {BigNumber(1e15f), "1aa", "1aa"},
        {BigNumber(7.77f, 40), "77ai", "77.7ai"},
        {BigNumber(9.99f, 71), "0.9at", "999as"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BigNumberHelper::ToStringD2(c.value), c.d2) << c.value;
        EXPECT_EQ(BigNumberHelper::ToStringD3(c.value), c.d3) << c.value;
    }
}

TEST(BigNumberHelperTest, TooBigForTheSuffixTableWarnsAndGivesNoText) {
    LogCapture log;
    // 10^72 is refused by both forms, although 9.99 * 10^71 still shows as 0.9at; the caller gets
    // an empty text and a warning.
    EXPECT_EQ(BigNumberHelper::ToStringD2(BigNumber(1, 72)), "");
    EXPECT_EQ(BigNumberHelper::ToStringD3(BigNumber(1, 72)), "");
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              (std::vector<std::string>{"The BigNumber is Too Big", "The BigNumber is Too Big"}));
}

TEST(BigNumberHelperTest, SuffixTables) {
    // Each index stands for three decimal places: index 4 is 10^12 and index 24 is 10^72.
    const auto &prefixes = BigNumberHelper::PrefixArray();
    ASSERT_EQ(prefixes.size(), 25u);
    EXPECT_EQ(prefixes[0], "");
    EXPECT_EQ(prefixes[4], "T");
    EXPECT_EQ(prefixes[5], "aa");
    EXPECT_EQ(prefixes[24], "at");
    const auto &twin = BigNumberHelper::PrefixArrayTwin();
    ASSERT_EQ(twin.size(), 47u);
    EXPECT_EQ(twin[3], "G");
    EXPECT_EQ(twin[46], "AB");
}

TEST(BigNumberHelperTest, ParsesDisplayText) {
    struct Case {
        const char *text;
        float f;
        int32_t digit;
    };
    // A known suffix adds three times its index to the exponent: ai has index 13, so 1.5ai has
    // exponent 39. A suffix that is not in the table takes off 3, which also happens for the
    // trailing space in "42 ", giving 1 - 3 = -2.
    const Case cases[] = {
        {"1.5K", 1.5f, 3},   {"1.5ai", 1.5f, 39}, {"12", 1.2f, 1},   {"2x", 2, -3}, {"-3M", -3, 6}, {"0", 0, 0},
        {"1.5at", 1.5f, 72}, {" 42", 4.2f, 1},    {"42 ", 4.2f, -2}, {"+7B", 7, 9}, {"1e3K", 1, 6},
    };
    for (const auto &c : cases) {
        BigNumber value = BigNumberHelper::ToBigNumber(c.text);
        EXPECT_FLOAT_EQ(value.f(), c.f) << c.text;
        EXPECT_EQ(value.digit(), c.digit) << c.text;
    }
    // The text is accepted as a float infinity, which construction then turns into Zero.
    EXPECT_EQ(BigNumberHelper::ToBigNumber("Infinity"), BigNumber::Zero);
}

TEST(BigNumberHelperTest, TextThatIsNotANumberThrows) {
    // The whole text before the suffix has to be a number: K alone has none, and 1.2.3K has more
    // than one decimal point.
    for (const char *text : {"", "K", "abc", "1.2.3K", "--1", "1 2"})
        EXPECT_THROW(BigNumberHelper::ToBigNumber(text), ZemraException) << text;
}

} // namespace
} // namespace zemra

namespace zemra {
namespace {

TEST(BigNumberHelperTest, JsonPairRoundTrips) {
    JsonValue pair = BigNumberHelper::ToJson(BigNumber(1.5f, 3));
    EXPECT_EQ(pair.ToJson(), "[1.5,3]");
    EXPECT_EQ(BigNumberHelper::ToBigNumber(pair), BigNumber(1.5f, 3));
    EXPECT_EQ(BigNumberHelper::ToBigNumber(JsonValue::Parse("[2.5,3]")), BigNumber(2.5f, 3));
    // 1.2 has no exact binary form, so exact equality after the trip through text shows that
    // enough digits are written.
    BigNumber odd(1.2f, 40);
    EXPECT_EQ(BigNumberHelper::ToBigNumber(JsonValue::Parse(BigNumberHelper::ToJson(odd).ToJson())), odd);
}

TEST(BigNumberHelperTest, MalformedJsonPairsThrow) {
    // The pair must be an array holding a number and a whole-number exponent; a mantissa in quotes
    // is not converted.
    for (const char *text : {"[]", "[1]", "[\"1\",2]", "[1,2.5]", "{}", "3"})
        EXPECT_THROW(BigNumberHelper::ToBigNumber(JsonValue::Parse(text)), JsonException) << text;
}

} // namespace
} // namespace zemra
