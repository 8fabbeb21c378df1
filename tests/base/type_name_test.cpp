/*
 * Checks how C++ types are turned into readable names, either short or with dots between the
 * enclosing scopes. Templates are written as the name, a backtick and the number of arguments. The
 * sample types cover nesting, templates, inheritance and unnamed namespaces, and the last test
 * feeds demangled strings straight to the parser.
 */
#include "zemra/base/type_name.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace outer {
struct Plain {};
struct Holder {
    struct Nested {};
};
template <typename T> struct Pool {};
template <typename K, typename V> struct Pair {
    struct Inner {};
};
struct Base {
    virtual ~Base() = default;
};
struct Derived : Base {};
} // namespace outer

namespace {
struct Anonymous {};
} // namespace

namespace zemra {
namespace {

TEST(TypeNameTest, SimpleNames) {
    EXPECT_EQ(TypeName<outer::Plain>(), "Plain");
    EXPECT_EQ(TypeName<outer::Holder::Nested>(), "Nested");
    EXPECT_EQ(TypeName<outer::Pool<int>>(), "Pool`1");
    // Only the outermost template counts; its argument is itself a template but adds nothing.
    EXPECT_EQ(TypeName<outer::Pool<outer::Pool<std::string>>>(), "Pool`1");
    EXPECT_EQ((TypeName<outer::Pair<int, std::map<int, int>>>()), "Pair`2");
    // The two arguments belong to the enclosing Pair, so the nested type gets no count.
    EXPECT_EQ((TypeName<outer::Pair<int, char>::Inner>()), "Inner");
    EXPECT_EQ(TypeName<Anonymous>(), "Anonymous");
    EXPECT_EQ(TypeName<int>(), "int");
}

TEST(TypeNameTest, FullNames) {
    EXPECT_EQ(FullTypeName<outer::Plain>(), "outer.Plain");
    EXPECT_EQ(FullTypeName<outer::Holder::Nested>(), "outer.Holder.Nested");
    EXPECT_EQ(FullTypeName<outer::Pool<int>>(), "outer.Pool`1");
}

TEST(TypeNameTest, DynamicTypeOfObject) {
    outer::Derived d;
    // The reference has static type Base, so "Derived" can only come from the object's runtime
    // type.
    const outer::Base &base = d;
    EXPECT_EQ(TypeName(base), "Derived");
}

// Only commas at the outer template level separate arguments: Map holds a pair and a Z, each with
// a comma of its own, and still counts as 2.
TEST(TypeNameTest, SimpleNamesDropNamespacesAndCountTemplateArguments) {
    struct Case {
        const char *demangled;
        const char *simple;
    } cases[] = {
        {"a::b::C", "C"},
        {"(anonymous namespace)::Thing", "Thing"},
        {"x::Map<std::pair<int, int>, y::Z<q::R, s> >", "Map`2"},
        {"x::Outer<int>::Inner", "Inner"},
        {"Top", "Top"},
    };
    for (const auto &c : cases) EXPECT_EQ(SimpleNameFromDemangled(c.demangled), c.simple) << c.demangled;
}

} // namespace
} // namespace zemra
