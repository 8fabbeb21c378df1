#include "zemra/data/assembly_helper.h"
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
    EXPECT_TRUE((TypeHelper::IsSampleTypeCollection<std::array<int32_t, 3>>()));
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<int32_t[4]>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<std::vector<std::string>>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection<float>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<std::vector<Widget>>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<std::vector<std::vector<int>>>());
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection<Widget>());
}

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
    EXPECT_FALSE(TypeHelper::IsSampleType(static_cast<const TypeInfo *>(nullptr)));
}

TEST(TypeHelperTest, RegisteringAVectorRecordsItsElementType) {
    const TypeInfo &points = TypeRegistry::Register<std::vector<Point>>("TypeHelperTest");
    EXPECT_EQ(points.kind, TypeKind::List);
    EXPECT_EQ(points.elementType, "typehelpertest.Point");
    EXPECT_EQ(TypeRegistry::Register<Mood>("TypeHelperTest").kind, TypeKind::Enum);
    EXPECT_EQ((TypeRegistry::Register<std::array<int, 2>>("TypeHelperTest").kind), TypeKind::Array);
    EXPECT_EQ(TypeRegistry::Register<Shape>("TypeHelperTest").kind, TypeKind::Class);
}

TEST(TypeHelperTest, ARegisteredCollectionOfAnUnregisteredElementAnswersByTraits) {
    EXPECT_EQ(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<Loose>>("TypeHelperTest")),
              TypeHelper::IsSampleTypeCollection<std::vector<Loose>>());
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<Loose>>("TypeHelperTest")));
    EXPECT_FALSE(TypeHelper::IsSampleTypeCollection(TypeRegistry::Register<std::vector<LoosePoint>>("TypeHelperTest")));
}

TEST(TypeHelperTest, ObjectFormsUseTheRunTimeType) {
    TypeRegistry::Register<Tag>("TypeHelperTest", TypeKind::Value);
    Tag tag;
    const Shape &shape = tag;
    EXPECT_TRUE(TypeHelper::IsSampleType(shape));
    EXPECT_TRUE(TypeHelper::IsSampleType(3));
    EXPECT_TRUE(TypeHelper::IsSampleTypeCollection(std::vector<int>{1, 2}));
    EXPECT_FALSE(TypeHelper::IsSampleType(Widget{}));
}

// Registers three modules: a game module that references the framework, a plain library and an
// engine module.
void RegisterModules() {
    TypeRegistry::RegisterModule("AsmTest.Game", {"Zemra"});
    TypeRegistry::RegisterModule("AsmTest.Lib", {"AsmTest.Base"});
    TypeRegistry::RegisterModule("Engine.AsmTest");
    TypeRegistry::RegisterModule("EngineAsmTestRendering"); // the prefix alone makes an engine module
    auto add = [](const char *module, const char *name) {
        TypeInfo info;
        info.name = name;
        info.fullName = std::string(module) + "." + name;
        info.module = module;
        TypeRegistry::RegisterType(info);
    };
    add("AsmTest.Game", "Hero");
    add("AsmTest.Game", "HeroWindow");
    add("AsmTest.Lib", "Helper");
    add("Engine.AsmTest", "EngineWindow");
    add("EngineAsmTestRendering", "RenderWindow");
}

std::vector<std::string> Names(const std::vector<const TypeInfo *> &types) {
    std::vector<std::string> names;
    for (const auto *type : types)
        if (type->module.find("AsmTest") != std::string::npos) names.push_back(type->name);
    return names;
}

TEST(AssemblyHelperTest, ModulesReferenceTheFrameworkByName) {
    RegisterModules();
    EXPECT_TRUE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("AsmTest.Game")));
    EXPECT_TRUE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("Zemra")));
    EXPECT_FALSE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("AsmTest.Lib")));
}

TEST(AssemblyHelperTest, FilterWalksModulesInLoadOrder) {
    RegisterModules();
    auto all = [](const TypeInfo &) { return true; };
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(all)), (std::vector<std::string>{"Hero", "HeroWindow"}));
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(all, false)),
              (std::vector<std::string>{"Hero", "HeroWindow", "Helper", "EngineWindow", "RenderWindow"}));
    auto windows = [](const TypeInfo &type) { return type.name.ends_with("Window"); };
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(windows, false)),
              (std::vector<std::string>{"HeroWindow", "EngineWindow", "RenderWindow"}));
}

TEST(AssemblyHelperTest, TraverseSkipsEngineModules) {
    RegisterModules();
    std::vector<const TypeInfo *> seen;
    AssemblyHelper::TraverseAllTypes([&](const TypeInfo &type) { seen.push_back(&type); });
    EXPECT_EQ(Names(seen), (std::vector<std::string>{"Hero", "HeroWindow", "Helper"}));
    seen.clear();
    AssemblyHelper::TraverseAllTypes([&](const TypeInfo &type) { seen.push_back(&type); }, true);
    EXPECT_EQ(Names(seen), (std::vector<std::string>{"Hero", "HeroWindow"}));
}

} // namespace
} // namespace zemra
