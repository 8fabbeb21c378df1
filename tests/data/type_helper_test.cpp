/*
 * Checks which types count as simple values, or as collections of them, when asked by C++ type, by
 * TypeInfo record or by object. Traits answer for types that were never registered; for registered
 * ones the recorded kind decides, and a collection refers to its element by full name.
 * Registration goes through static calls and is not undone here, so a type that must stay
 * unregistered needs a test type of its own.
 */
#include "zemra/data/type_helper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace typehelpertest {
enum class Mood { Calm, Angry };
struct Point {
    float x, y;
};
// The virtual destructor makes this type polymorphic, which lets a Shape reference reveal the real
// type of the object behind it.
struct Shape {
    virtual ~Shape() = default;
};
struct Tag : Shape {};
class Widget {};
enum class Loose { A }; // registered only as the element of a list
struct LoosePoint {
    float x;
};
} // namespace typehelpertest

namespace zemra {
namespace {

using namespace typehelpertest;

TEST(TypeHelperTest, SimpleTypesByTraits) {
    EXPECT_TRUE(TypeHelper::IsSampleType<int32_t>());
    EXPECT_TRUE(TypeHelper::IsSampleType<bool>());
    EXPECT_TRUE(TypeHelper::IsSampleType<double>());
    EXPECT_TRUE(TypeHelper::IsSampleType<Mood>());
    EXPECT_TRUE(TypeHelper::IsSampleType<std::string>());
    EXPECT_FALSE(TypeHelper::IsSampleType<Widget>());
    EXPECT_FALSE(TypeHelper::IsSampleType<std::vector<int>>());
}

TEST(TypeHelperTest, CollectionsOfSimpleElements) {
    // The extra parentheses keep the comma inside std::array<int32_t, 3> from splitting the
    // macro's argument.
    EXPECT_TRUE((TypeHelper::IsSampleTypeCollection<std::array<int32_t, 3>>()));
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<int32_t[4]>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<std::vector<std::string>>());
    // A simple type on its own passes too, but nesting does not: a vector of vectors is refused
    // below.
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<float>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<std::vector<Widget>>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<std::vector<std::vector<int>>>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<Widget>());
}

// Registers a collection described by hand. No C++ collection type is involved, so the answer can
// come only from the kind and the element's full name.
const TypeInfo &RegisterCollection(const char *name, TypeKind kind, std::string elementType) {
    TypeInfo info;
    info.name = name;
    info.fullName = std::string("TypeHelperTest.") + name;
    info.module = "TypeHelperTest";
    info.kind = kind;
    info.elementType = std::move(elementType);
    return TypeRegistry::RegisterType(info);
}

TEST(TypeHelperTest, RegisteredTypesAnswerFromTheirKind) {
    // Registering Point as a value makes it simple both through its record and as a C++ type. This
    // has to come first, because the Points list refers to it by full name.
    const TypeInfo &point = TypeRegistry::Register<Point>("TypeHelperTest", TypeKind::Value);
    EXPECT_TRUE(TypeHelper::IsSampleType(point));
    EXPECT_TRUE(TypeHelper::IsSampleType<Point>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection(RegisterCollection("Points", TypeKind::List, point.fullName)));
    EXPECT_TRUE(
        TypeHelper::IsSampleTypeCollection(&RegisterCollection("Ints", TypeKind::Array, FullTypeName<int32_t>())));
    EXPECT_TRUE(
        TypeHelper::IsSampleTypeCollection(RegisterCollection("Names", TypeKind::List, FullTypeName<std::string>())));
    EXPECT_FALSE(
        TypeHelper::IsSampleTypeCollection(RegisterCollection("Widgets", TypeKind::List, FullTypeName<Widget>())));
    // The cast gives the null a type so that the pointer form is chosen; null answers false.
    EXPECT_FALSE(TypeHelper::IsSampleType(static_cast<const TypeInfo *>(nullptr)));
}

TEST(TypeHelperTest, RegisteringAVectorRecordsItsElementType) {
    // No kind is passed, so it is derived from the C++ type: a vector becomes a List, std::array
    // an Array, an enum an Enum and a struct such as Shape a Class.
    const TypeInfo &points = TypeRegistry::Register<std::vector<Point>>("TypeHelperTest");
    EXPECT_EQ(points.kind, TypeKind::List);
    EXPECT_EQ(points.elementType, "typehelpertest.Point");
    EXPECT_EQ(TypeRegistry::Register<Mood>("TypeHelperTest").kind, TypeKind::Enum);
    EXPECT_EQ((TypeRegistry::Register<std::array<int, 2>>("TypeHelperTest").kind), TypeKind::Array);
    EXPECT_EQ(TypeRegistry::Register<Shape>("TypeHelperTest").kind, TypeKind::Class);
}

TEST(TypeHelperTest, ARegisteredCollectionOfAnUnregisteredElementAnswersByTraits) {
    // Loose has no record of its own, so its name alone cannot settle the question. The answer
    // must still match the traits: true for the enum, false for the struct LoosePoint.
    EXPECT_EQ(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<Loose>>("TypeHelperTest")),
              TypeHelper::IsSampleTypeCollection<std::vector<Loose>>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<Loose>>("TypeHelperTest")));
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<LoosePoint>>("TypeHelperTest")));
}

TEST(TypeHelperTest, ObjectFormsUseTheRunTimeType) {
    // The kind is given explicitly because a struct would otherwise be registered as a Class. The
    // object is then passed as a Shape, and the answer is true only if it is judged as a Tag.
    TypeRegistry::Register<Tag>("TypeHelperTest", TypeKind::Value);
    Tag tag;
    const Shape &shape = tag;
    EXPECT_TRUE(TypeHelper::IsSampleType(shape));
    EXPECT_TRUE(TypeHelper::IsSampleType(3));
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection(std::vector<int>{1, 2}));
    EXPECT_FALSE(TypeHelper::IsSampleType(Widget{}));
}

} // namespace
} // namespace zemra
