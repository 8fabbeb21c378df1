/*
 * Checks the text helpers: Format fills numbered placeholders, Append joins the text forms of its
 * arguments, and GetFullName puts a registered type's full name before a member name.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/big_number.h"
#include "zemra/data/string_helper.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(StringHelperTest, FormatFillsCompositePlaceholders) {
    EXPECT_EQ(StringHelper::Format("{0}-{1}", std::vector<std::string>{"a", "b"}), "a-b");
    EXPECT_EQ(StringHelper::Format("{0}", 42), "42");
    EXPECT_EQ(StringHelper::Format("{1}{0}", "x", true), "Truex");
    EXPECT_EQ(StringHelper::Format("{0} {1} {2}", 1.5f, 0.1, std::string("s")), "1.5 0.1 s");
    // Doubled braces stand for literal ones, so the 7 comes out as {7}. No argument matches {3},
    // which stays as written and does not throw.
    EXPECT_EQ(StringHelper::Format("{{{0}}} {3}", 7), "{7} {3}");
}

TEST(StringHelperTest, AppendJoinsTextForms) {
    EXPECT_EQ(StringHelper::Append("id:", 12), "id:12");
    EXPECT_EQ(StringHelper::Append(false, '/', 1.0f / 3), "False/0.3333333");
    EXPECT_EQ(StringHelper::Append(BigNumber(1.5f, 3)), "1.5 * 10^3");
    EXPECT_EQ(StringHelper::Append(int64_t{-9000000000}), "-9000000000");
    // 0xD800 is half of a surrogate pair and has no UTF-8 form of its own, so the replacement
    // character takes its place.
    EXPECT_EQ(StringHelper::Append(u'A', u'\u4e2d', char16_t{0xD800}), "A中\uFFFD"); // characters, not numbers
    EXPECT_EQ(StringHelper::Format("{0}", u'z'), "z");
}

TEST(StringHelperTest, ResultsAreIndependentOfLaterCalls) {
    std::string first = StringHelper::Append("first");
    std::string second = StringHelper::Format("{0}", "second");
    EXPECT_EQ(first, "first");
    EXPECT_EQ(second, "second");
    std::string big(5000, 'x');
    EXPECT_EQ(StringHelper::Append(big, "!").size(), 5001u);
}

TEST(StringHelperTest, FullNameOfARegisteredType) {
    TypeInfo info;
    info.name = "B";
    info.fullName = "A.B";
    EXPECT_EQ(StringHelper::GetFullName(&info, "x"), "A.B.x");
    EXPECT_EQ(StringHelper::GetFullName(&info, ""), "A.B");
    // A try block is used because the message is compared as well as the type; FAIL reports the
    // case where nothing was thrown.
    try {
        StringHelper::GetFullName(nullptr, "x");
        FAIL() << "no exception";
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "type为空");
    }
}

} // namespace
} // namespace zemra
