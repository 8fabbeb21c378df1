/*
 * Takes window resources from the pool and checks creation, reuse, destruction and the errors for
 * bad registrations. The pool builds from packages that are already loaded, so both tests first
 * show ShopWnd to bring in "Shop".
 */
#include "zemra/ui/toolkit/window_resource_pool.h"

#include "support/thrown.h"
#include "ui/toolkit/window_fixture.h"
#include "zemra/ui/toolkit/window_resource.h"

namespace zemra {
namespace {

class WindowResourcePoolTest : public test::ToolkitWindowsFixture {};

// Registered without a factory, so the pool has a class name but no way to construct it.
class NoFactoryWnd : public Window {};

TEST_F(WindowResourcePoolTest, ResourcesAreComponentsOfTheRegisteredClassNamedAfterTheWindow) {
    auto pool = WindowManager::ResourcePool();
    Show<test::ShopWnd>("ShopWnd");
    auto a = pool->GetResource("CenterWnd", true);
    auto b = pool->GetResource("CenterWnd", true);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    auto wa = a->GetWindow<test::CenterWnd>();
    ASSERT_NE(wa, nullptr);
    EXPECT_EQ(wa->Name(), "CenterWnd");
    EXPECT_EQ(a->GetWindow<test::FullWnd>(), nullptr);
    pool->Recycle(a);
    EXPECT_TRUE(a->Recycled());
    EXPECT_FALSE(wa->Visible());
    // With creation off, the pool can only hand out the resource recycled just before.
    EXPECT_EQ(pool->GetResource("CenterWnd", false), a);
    pool->Destroy(a);
    EXPECT_TRUE(wa->IsDisposed());
    EXPECT_EQ(a->GetWindow<test::CenterWnd>(), nullptr);
    b->Destroy();
}

TEST_F(WindowResourcePoolTest, AMissingItemOrClassConstructorIsAClearError) {
    auto pool = WindowManager::ResourcePool();
    Show<test::ShopWnd>("ShopWnd");
    pool->Register("Missing", "Shop", typeid(test::CenterWnd), {});
    EXPECT_EQ(test::ThrownMessage([&] { pool->CollectLoadResources("Missing"); }), "包（Shop）内不存在窗口（Missing）");
    pool->Register("NoFactory", "Shop", typeid(NoFactoryWnd), {});
    // The name is freed first and then tied to the other class. The package does contain
    // CenterWnd, so the error can only be about the class.
    pool->UnRegister("CenterWnd");
    pool->Register("CenterWnd", "Shop", typeid(NoFactoryWnd), {});
    EXPECT_NE(test::ThrownMessage([&] { pool->GetResource("CenterWnd", true); }).find("NoFactoryWnd"), std::string::npos);
}

} // namespace
} // namespace zemra
