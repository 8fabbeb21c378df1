/*
 * Checks that UI declarations made by macro can be looked up by the class they were made for. The
 * declarations stand at namespace scope, so the tests only read the registry. Window classes and
 * components are kept apart, and a class with no declaration gives an empty list.
 */
#include "zemra/base/ui_class_registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace uiregtest {
struct BagWnd {};
struct BagCell {};
struct Plain {};
struct TipsWnd {};
} // namespace uiregtest

// After the type come group, name and package; the remaining arguments become the dependency
// windows, in order.
ZEMRA_UI_CLASS(uiregtest::BagWnd, "Normal", "BagWnd", "Bag", "TopBar", "ItemTips");
ZEMRA_UI_COM(uiregtest::BagCell, "Bag", "BagCell");
ZEMRA_UI_CLASS(uiregtest::TipsWnd, "Top", "TipsWnd", "Tips");

namespace zemra {
namespace {

TEST(UIClassRegistryTest, DeclarationsBelongToTheirClass) {
    const auto &classes = UIClassRegistry::ClassAttributes(typeid(uiregtest::BagWnd));
    // Asserted, not expected, because the lines below index element 0.
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].Group, "Normal");
    EXPECT_EQ(classes[0].Name, "BagWnd");
    EXPECT_EQ(classes[0].Package, "Bag");
    EXPECT_EQ(classes[0].DepWindows, (std::vector<std::string>{"TopBar", "ItemTips"}));
    const auto &coms = UIClassRegistry::ComAttributes(typeid(uiregtest::BagCell));
    ASSERT_EQ(coms.size(), 1u);
    EXPECT_EQ(coms[0].Package, "Bag");
    EXPECT_EQ(coms[0].Name, "BagCell");
    // BagCell is declared only as a component, so it must not show up among the window classes.
    EXPECT_TRUE(UIClassRegistry::ClassAttributes(typeid(uiregtest::BagCell)).empty());
    EXPECT_TRUE(UIClassRegistry::ClassAttributes(typeid(uiregtest::Plain)).empty());
    const auto &order = UIClassRegistry::Classes();
    // Only membership is checked, as the list also holds other declared classes.
    EXPECT_NE(std::find(order.begin(), order.end(), std::type_index(typeid(uiregtest::BagWnd))), order.end());
}

TEST(UIClassRegistryTest, AClassWithoutDependencyWindows) {
    const auto &classes = UIClassRegistry::ClassAttributes(typeid(uiregtest::TipsWnd));
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].Name, "TipsWnd");
    EXPECT_TRUE(classes[0].DepWindows.empty());
}

} // namespace
} // namespace zemra
