/*
 * Fills the type registry with small modules and checks which of their types the helper returns.
 * Whether a type is visited depends on its module: does it reference the framework, and is it an
 * engine module. Filtering and traversal answer these questions with different defaults, and the
 * tests pin down both together with the order of the results.
 */
#include "zemra/data/assembly_helper.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Registers three modules: a game module that references the framework, a plain library and an
// engine module.
void RegisterModules() {
    // The order of these calls matters, since the tests expect types in the order in which their
    // modules were registered.
    TypeRegistry::RegisterModule("AsmTest.Game", {"Zemra"});
    TypeRegistry::RegisterModule("AsmTest.Lib", {"AsmTest.Base"});
    TypeRegistry::RegisterModule("Engine.AsmTest");
    TypeRegistry::RegisterModule("EngineAsmTestRendering"); // the prefix alone makes an engine module
    auto add = [](const char *module, const char *name) {
        TypeInfo info;
        info.name = name;
        // Gives names such as AsmTest.Game.Hero, so types of different modules cannot clash on the
        // full name.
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

// The registry is shared by the whole program and can hold other modules; keeping those with
// AsmTest in the name makes the results independent of them.
std::vector<std::string> Names(const std::vector<const TypeInfo *> &types) {
    std::vector<std::string> names;
    for (const auto *type : types)
        if (type->module.find("AsmTest") != std::string::npos) names.push_back(type->name);
    return names;
}

TEST(AssemblyHelperTest, ModulesReferenceTheFrameworkByName) {
    RegisterModules();
    EXPECT_TRUE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("AsmTest.Game")));
    // The framework module counts as referencing itself, so its own types are not left out.
    EXPECT_TRUE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("Zemra")));
    EXPECT_FALSE(AssemblyHelper::IsAssemblyReferencingZemraGame(*TypeRegistry::FindModule("AsmTest.Lib")));
}

TEST(AssemblyHelperTest, FilterWalksModulesInLoadOrder) {
    RegisterModules();
    auto all = [](const TypeInfo &) { return true; };
    // By default the filter looks only at modules that reference the framework, so Helper and the
    // engine types are missing. Passing false opens it to all modules, engine ones included.
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(all)), (std::vector<std::string>{"Hero", "HeroWindow"}));
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(all, false)),
              (std::vector<std::string>{"Hero", "HeroWindow", "Helper", "EngineWindow", "RenderWindow"}));
    // The predicate is applied on top of the module choice: Hero and Helper drop out by name
    // alone.
    auto windows = [](const TypeInfo &type) { return type.name.ends_with("Window"); };
    EXPECT_EQ(Names(AssemblyHelper::FilterAllTypes(windows, false)),
              (std::vector<std::string>{"HeroWindow", "EngineWindow", "RenderWindow"}));
}

TEST(AssemblyHelperTest, TraverseSkipsEngineModules) {
    RegisterModules();
    std::vector<const TypeInfo *> seen;
    AssemblyHelper::TraverseAllTypes([&](const TypeInfo &type) { seen.push_back(&type); });
    // The default here is wider than that of the filter: Helper is visited although its module
    // does not reference the framework.
    EXPECT_EQ(Names(seen), (std::vector<std::string>{"Hero", "HeroWindow", "Helper"}));
    seen.clear();
    // Here true narrows the walk to modules that reference the framework, whereas in
    // FilterAllTypes the narrow form is the default and false widens it.
    AssemblyHelper::TraverseAllTypes([&](const TypeInfo &type) { seen.push_back(&type); }, true);
    EXPECT_EQ(Names(seen), (std::vector<std::string>{"Hero", "HeroWindow"}));
}

} // namespace
} // namespace zemra
