#include "zemra/platform/formats/json_value.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(JsonValueTest, ParsesKindsAndKeepsIntegersApart) {
    auto v = JsonValue::Parse(R"({"i":7,"l":5000000000,"d":2.5,"e":1e2,"s":"x","b":true,"n":null,"a":[1],"o":{}})");
    EXPECT_EQ(v["i"].Type(), JsonType::Int);
    EXPECT_EQ(v["l"].Type(), JsonType::Long);
    EXPECT_EQ(v["d"].Type(), JsonType::Double);
    EXPECT_EQ(v["e"].Type(), JsonType::Double);
    EXPECT_EQ(v["s"].Type(), JsonType::String);
    EXPECT_EQ(v["b"].Type(), JsonType::Boolean);
    EXPECT_EQ(v["n"].Type(), JsonType::None);
    EXPECT_EQ(v["a"].Type(), JsonType::Array);
    EXPECT_EQ(v["o"].Type(), JsonType::Object);
    EXPECT_EQ(v["l"].ToInt64(), 5000000000);
    EXPECT_EQ(v["i"].ToInt64(), 7);
    EXPECT_FLOAT_EQ(v["i"].ToFloat(), 7.0f);
    EXPECT_DOUBLE_EQ(v["d"].ToDouble(), 2.5);
}

TEST(JsonValueTest, WrongKindAndMissingKeyAreErrors) {
    auto v = JsonValue::Parse(R"({"code":"0","big":5000000000,"list":[1]})");
    EXPECT_THROW(v["code"].ToInt32(), JsonException);
    EXPECT_THROW(v["big"].ToInt32(), JsonException);
    EXPECT_THROW(v["list"].AsString(), JsonException);
    EXPECT_THROW(v["list"][1], JsonException);
    try {
        v.At("msg");
        FAIL();
    } catch (const JsonException &e) {
        EXPECT_STREQ(e.what(), "The given key was not present in the dictionary: msg");
    }
    EXPECT_FALSE(v.Has("msg"));
    EXPECT_EQ(v.Find("msg"), nullptr);
}

TEST(JsonValueTest, MalformedTextIsRefused) {
    using namespace std::string_literals;
    for (std::string text : {""s, "{"s, "[1,]"s, "{\"a\" 1}"s, "tru"s, "\"\xFF\""s, "1 2"s, "{'a':1}"s, "[1]x"s,
                             "1\0"s, "{}\0"s, "\"a\0b\""s}) {
        std::string error;
        EXPECT_EQ(JsonValue::TryParse(text, &error), std::nullopt) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_THROW(JsonValue::Parse(text), JsonException);
    }
}

TEST(JsonValueTest, NestingPastTheLimitIsRefusedWithoutRecursion) {
    std::string deep(JsonValue::MaxDepth + 1, '[');
    deep += std::string(JsonValue::MaxDepth + 1, ']');
    std::string error;
    EXPECT_EQ(JsonValue::TryParse(deep, &error), std::nullopt);
    EXPECT_NE(error.find("nesting"), std::string::npos);
    std::string ok(JsonValue::MaxDepth, '[');
    ok += std::string(JsonValue::MaxDepth, ']');
    EXPECT_TRUE(JsonValue::TryParse(ok).has_value());
}

TEST(JsonValueTest, WritesCompactInKeyOrder) {
    auto v = JsonValue::NewObject();
    v.Set("z", 1);
    v.Set("a", "中\"\n\x01");
    v.Set("d", 1.0);
    v.Set("l", int64_t{1700000000000});
    auto list = JsonValue::NewArray();
    list.Append(true);
    list.Append(nullptr);
    v.Set("list", list);
    v.Set("z", 2); // replaced in place
    EXPECT_EQ(v.ToJson(), R"({"z":2,"a":"中\"\n\u0001","d":1.0,"l":1700000000000,"list":[true,null]})");
    EXPECT_EQ(JsonValue::Parse(v.ToJson()), v);
    EXPECT_EQ(v.Keys(), (std::vector<std::string>{"z", "a", "d", "l", "list"}));
}

TEST(JsonValueTest, WriterReplacesIllFormedUtf8) {
    JsonValue v(std::string("a\xFF"));
    EXPECT_EQ(v.ToJson(), "\"a\xEF\xBF\xBD\"");
}

TEST(JsonValueTest, TextForms) {
    struct Case {
        JsonValue value;
        std::string text;
    } cases[] = {
        {JsonValue("abc"), "abc"},
        {JsonValue(12), "12"},
        {JsonValue(int64_t{-5000000000}), "-5000000000"},
        {JsonValue(true), "True"},
        {JsonValue(false), "False"},
        {JsonValue(0.1), "0.1"},
        {JsonValue(2.0), "2"},
        {JsonValue::NewArray(), "JsonData array"},
        {JsonValue::NewObject(), "JsonData object"},
        {JsonValue(), ""},
    };
    for (const auto &c : cases) EXPECT_EQ(c.value.Text(), c.text);
}

TEST(JsonValueTest, ArraysAndSetArray) {
    JsonValue v(5);
    v.SetArray();
    EXPECT_TRUE(v.IsArray());
    EXPECT_EQ(v.Count(), 0u);
    v.Append(1);
    v.Append(2.5);
    EXPECT_EQ(v.ToJson(), "[1,2.5]");
    JsonValue fresh;
    fresh.Append("x"); // null becomes an array
    EXPECT_EQ(fresh.ToJson(), R"(["x"])");
    JsonValue text("s");
    EXPECT_THROW(text.Append(1), JsonException);
}

TEST(JsonValueTest, LargeObjectsFindEveryKeyAndDuplicateKeysKeepTheLast) {
    std::string text = "{";
    for (int i = 0; i < 100; ++i) text += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
    text += ",\"k5\":-1}";
    auto v = JsonValue::Parse(text);
    EXPECT_EQ(v.Count(), 100u);
    EXPECT_EQ(v["k5"].ToInt32(), -1);
    EXPECT_EQ(v["k99"].ToInt32(), 99);
    auto copy = v;
    copy.Set("new", 1);
    EXPECT_TRUE(copy.Has("new"));
    EXPECT_FALSE(v.Has("new"));
    EXPECT_EQ(copy.Keys()[5], "k5");
}

} // namespace
} // namespace zemra
