/*
 * Tests the registry that records types and the modules they belong to. One type is registered by
 * macro at namespace scope, the others by calls inside the tests. The registry is shared, so each
 * test uses module names of its own.
 */
#include "zemra/base/type_registry.h"

#include <gtest/gtest.h>

namespace regtest {
struct Widget {};
template <typename T> struct Box {};
} // namespace regtest

ZEMRA_REGISTER_TYPE("RegistryTestModule", regtest::Widget);

namespace zemra {
namespace {

TEST(TypeRegistryTest, StaticRegistrationAndLookups) {
    const auto *byName = TypeRegistry::FindByName("Widget");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->fullName, "regtest.Widget");
    EXPECT_EQ(byName->module, "RegistryTestModule");
    // Pointers are compared, not contents: lookup by type, short name and full name must all reach
    // the same entry.
    EXPECT_EQ(TypeRegistry::Find(typeid(regtest::Widget)), byName);
    EXPECT_EQ(TypeRegistry::FindByFullName("regtest.Widget"), byName);
    const auto *module = TypeRegistry::FindModule("RegistryTestModule");
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(module->types.size(), 1u);
    EXPECT_EQ(module->types[0], byName);
    EXPECT_EQ(TypeRegistry::FindByName("NoSuchType"), nullptr);
    EXPECT_EQ(TypeRegistry::FindModule("NoSuchModule"), nullptr);
}

// Registering OrderA a second time replaces its references but leaves it ahead of OrderB.
TEST(TypeRegistryTest, ModulesKeepLoadOrderAndReferences) {
    TypeRegistry::RegisterModule("OrderA", {"Zemra"});
    TypeRegistry::RegisterModule("OrderB");
    TypeRegistry::RegisterModule("OrderA", {"Zemra", "Other"});
    const auto &modules = TypeRegistry::Modules();
    int a = -1, b = -1;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (modules[i]->name == "OrderA") a = static_cast<int>(i);
        if (modules[i]->name == "OrderB") b = static_cast<int>(i);
    }
    // Stops the test before modules[a] could be indexed with -1.
    ASSERT_GE(a, 0);
    // Since a is at least 0, this also fails if OrderB was not found and b is still -1.
    EXPECT_LT(a, b);
    EXPECT_EQ(modules[a]->references, (std::vector<std::string>{"Zemra", "Other"}));
}

TEST(TypeRegistryTest, ReRegistrationReplacesInPlace) {
    TypeRegistry::Register<regtest::Box<int>>("BoxModule", TypeKind::Class);
    const auto &again = TypeRegistry::Register<regtest::Box<int>>("BoxModule", TypeKind::Value);
    EXPECT_EQ(again.name, "Box`1");
    EXPECT_EQ(again.kind, TypeKind::Value);
    // The second registration changed the kind of the existing entry; an appended one would make
    // this 2.
    EXPECT_EQ(TypeRegistry::FindModule("BoxModule")->types.size(), 1u);
}

} // namespace
} // namespace zemra
