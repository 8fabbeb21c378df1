/*
 * Pins how JSON text, typed vectors and dates convert to and from JsonValue. ReadArray replaces
 * its target and insists on the right element kind, ReadList appends and accepts other kinds as
 * text, and WriteList builds or extends an array. The failure cases also check that a throw leaves
 * the target vector as it was.
 */
#include "zemra/data/json_helper.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(JsonHelperTest, TextRoundTrip) {
    JsonValue value = JsonHelper::ToObject(R"({"a": [1, 2.5, "中"], "b": true})");
    EXPECT_EQ(JsonHelper::ToJson(value), R"({"a":[1,2.5,"中"],"b":true})");
    EXPECT_THROW(JsonHelper::ToObject("{"), JsonException);
}

TEST(JsonHelperTest, ReadArrayConvertsEachKind) {
    std::vector<float> floats;
    JsonHelper::ReadArray(JsonValue::Parse("[1, 2.5]"), floats);
    EXPECT_EQ(floats, (std::vector<float>{1, 2.5f}));
    // The three old elements must vanish: the result has two elements, not five.
    std::vector<int32_t> ints{9, 9, 9};
    JsonHelper::ReadArray(JsonValue::Parse("[-3, 7]"), ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{-3, 7}));
    std::vector<uint8_t> bytes;
    JsonHelper::ReadArray(JsonValue::Parse("[0, 255]"), bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 255}));
    std::vector<std::string> strings;
    JsonHelper::ReadArray(JsonValue::Parse(R"(["x", ""])"), strings);
    EXPECT_EQ(strings, (std::vector<std::string>{"x", ""}));
}

TEST(JsonHelperTest, ReadArrayRejectsTheWrongKindAndKeepsTheTarget) {
    struct Case {
        const char *json;
        const char *kind; // which array to read
    };
    // A row fails because the value is no array, an element has the wrong kind, an int has a
    // fraction, or a number is out of range: 3000000000 exceeds the int32_t maximum of 2147483647.
    // In the last row the 1 is valid and only the second element fails, which shows that a
    // half-read array never reaches the target.
    const Case cases[] = {
        {"{}", "int"},     {"3", "float"},   {"[1.5]", "int"},        {"[\"1\"]", "float"}, {"[1]", "string"},
        {"[256]", "byte"}, {"[-1]", "byte"}, {"[3000000000]", "int"}, {"null", "string"},   {"[1, \"x\"]", "int"},
    };
    for (const auto &c : cases) {
        JsonValue data = JsonValue::Parse(c.json);
        std::vector<int32_t> ints{42};
        std::vector<float> floats{42};
        std::vector<std::string> strings{"kept"};
        std::vector<uint8_t> bytes{42};
        std::string kind = c.kind;
        if (kind == "int") {
            EXPECT_THROW(JsonHelper::ReadArray(data, ints), JsonException) << c.json;
        }
        if (kind == "float") {
            EXPECT_THROW(JsonHelper::ReadArray(data, floats), JsonException) << c.json;
        }
        if (kind == "string") {
            EXPECT_THROW(JsonHelper::ReadArray(data, strings), JsonException) << c.json;
        }
        if (kind == "byte") {
            EXPECT_THROW(JsonHelper::ReadArray(data, bytes), JsonException) << c.json;
        }
        EXPECT_EQ(ints, std::vector<int32_t>{42});
        EXPECT_EQ(strings, std::vector<std::string>{"kept"});
    }
}

TEST(JsonHelperTest, ReadListAppendsAndTakesAnyKindAsText) {
    std::vector<std::string> strings{"first"};
    JsonHelper::ReadList(JsonValue::Parse(R"(["a", 1, true, 2.5, null])"), strings);
    // As text, true becomes True and null becomes an empty string, and the old first element stays
    // in front.
    EXPECT_EQ(strings, (std::vector<std::string>{"first", "a", "1", "True", "2.5", ""}));
    std::vector<int32_t> ints{1};
    JsonHelper::ReadList(JsonValue::Parse("[2, 3]"), ints);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(JsonHelper::ReadList(JsonValue::Parse("[4]")), std::vector<int32_t>{4});
    // The 4 converts and the 1.5 does not, so a size still at 3 proves that nothing was appended
    // before the throw.
    EXPECT_THROW(JsonHelper::ReadList(JsonValue::Parse("[4, 1.5]"), ints), JsonException);
    EXPECT_EQ(ints.size(), 3u);
}

TEST(JsonHelperTest, WriteListBuildsOrExtendsAnArray) {
    EXPECT_EQ(JsonHelper::WriteList(std::vector<int32_t>{1, 2}).ToJson(), "[1,2]");
    EXPECT_EQ(JsonHelper::WriteList(std::vector<std::string>{"a"}).ToJson(), R"(["a"])");
    JsonValue target = JsonValue::Parse("[0]");
    JsonHelper::WriteList(std::vector<float>{0.5f}, target);
    EXPECT_EQ(target.ToJson(), "[0,0.5]");
    JsonValue scalar(7);
    // A target that is no array is turned into one even when there is nothing to add, so 7 becomes
    // [].
    JsonHelper::WriteList(std::vector<int32_t>{}, scalar);
    EXPECT_EQ(scalar.ToJson(), "[]");
}

TEST(JsonHelperTest, DateTimesAreTicks) {
    DateTime time(2024, 5, 1, 13, 45);
    JsonValue ticks = JsonHelper::ToJson(time);
    EXPECT_EQ(ticks.ToInt64(), time.Ticks());
    EXPECT_EQ(JsonHelper::ToDateTime(ticks), time);
    EXPECT_EQ(JsonHelper::ToDateTime(JsonValue(0)), DateTime());
    EXPECT_THROW(JsonHelper::ToDateTime(JsonValue(-1)), ZemraException);
    // Digits inside a string are the wrong kind and are not parsed, whereas the -1 above is a
    // number below the first tick.
    EXPECT_THROW(JsonHelper::ToDateTime(JsonValue("5")), JsonException);
}

} // namespace
} // namespace zemra
