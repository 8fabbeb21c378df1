/*
 * Tests the resource pool alone, without the window manager, through a fake pool and a loader that
 * the test steps by hand. A load takes two calls: collecting walks a window's dependencies and
 * lists the packages still needed, then loading requests that list and queues a callback.
 * Callbacks run in the order of the requests, each with its own result, whatever order the
 * packages arrive in. The later tests cover the cache of recycled resources and what
 * unregistering, clearing and resetting do to it.
 */
#include "zemra/ui/base/window_resource_pool_base.h"

#include "support/thrown.h"
#include "support/ui_fakes.h"
#include "zemra/base/reset_registry.h"
#include "zemra/base/ui_class_registry.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

// Three cases for the declaration lookup: a class with one declaration, one with two, and one that
// merely inherits from a declared class.
struct DeclaredWindow : FakeWindow {};
struct TwiceDeclaredWindow : FakeWindow {};
struct DerivedWindow : DeclaredWindow {};

} // namespace
} // namespace zemra::test

ZEMRA_UI_CLASS(zemra::test::DeclaredWindow, "Normal", "DeclaredWnd", "Declared", "TopBar");
// Declaring a class twice raises no error here; it shows up when the class is registered.
ZEMRA_UI_CLASS(zemra::test::TwiceDeclaredWindow, "Normal", "One", "Pkg");
ZEMRA_UI_CLASS(zemra::test::TwiceDeclaredWindow, "Normal", "Two", "Pkg");

namespace zemra::test {
namespace {

class WindowResourcePoolBaseTest : public testing::Test {
protected:
    // Clears shared state on both sides of a test, so that neither leftovers from earlier tests
    // nor this test's own leak across. The pool is a fixture member and new for each test anyway.
    void SetUp() override { ResetForTests(); }
    void TearDown() override { ResetForTests(); }

    // Without a package the name gets a prefix, so "A" is loaded from "pkgA". Pass a package to
    // let two windows share one.
    void Register(const std::string &name, std::vector<std::string> deps = {}, const std::string &package = "") {
        pool.Register(name, package.empty() ? "pkg" + name : package, typeid(FakeWindow), std::move(deps));
    }
    // Keeps the order of collection and any duplicates, since the tests check both.
    std::string Collected() const {
        std::string text;
        for (const auto &info : pool.NeedLoadResources()) text += (text.empty() ? "" : " ") + info->WindowName;
        return text;
    }
    // Starts a load of what `name` needs; its callback journals "name ok" or "name failed".
    void Load(const std::string &name) {
        // A failed ASSERT leaves just this helper, not the calling test. It fails when there is
        // nothing to load, so the package must not be loaded yet.
        ASSERT_TRUE(pool.CollectLoadResources(name));
        // The name is copied into the callback, which may run many steps after this call has
        // returned.
        pool.LoadCollectedResources([name](bool ok) { Journal::Add(name + (ok ? " ok" : " failed")); });
    }

    FakeResourcePool pool;
};

TEST_F(WindowResourcePoolBaseTest, RegistrationMisuse) {
    Register("A");
    EXPECT_EQ(ThrownMessage([&] { Register("A"); }), "已经注册窗口（A），请保持窗口名唯一");
    EXPECT_EQ(ThrownMessage([&] { pool.CollectLoadResources("Nope"); }), "窗口（Nope）未注册");
    // Looking up an unknown name gives null even when creation is allowed, while collecting for it
    // throws.
    EXPECT_EQ(pool.GetResource("Nope", true), nullptr);
}

TEST_F(WindowResourcePoolBaseTest, RegisterFromTheClassDeclaration) {
    pool.Register<DeclaredWindow>();
    auto info = pool.GetResourceInfo("DeclaredWnd");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AssetName, "Declared");
    EXPECT_EQ(info->WindowType, typeid(DeclaredWindow));
    EXPECT_EQ(info->DepWindowNames, std::vector<std::string>{"TopBar"});
    // The declaration belongs to the class itself, and there must be exactly one.
    for (auto *type : {&typeid(DerivedWindow), &typeid(TwiceDeclaredWindow)}) {
        EXPECT_EQ(ThrownMessage([&] { pool.Register(*type); }),
                  "窗口类型（" + SimpleNameOf(*type) + "）不存在属性UIClassAttribute，请为窗口添加UIClassAttribute");
    }
}

TEST_F(WindowResourcePoolBaseTest, CollectsWhatIsNotLoadedAlongTheDependencies) {
    // A needs B and C, which both need D: D is reached twice and collected twice.
    Register("A", {"B", "C"});
    Register("B", {"D"});
    Register("C", {"D"});
    Register("D");
    EXPECT_EQ(pool.CollectNeedLoadResources("A", 0), 5);
    // Depth first, each window before what it needs: A, B, then B's D, then C and its D again,
    // which makes the five counted above.
    EXPECT_EQ(Collected(), "A B D C D");
    pool.LoadCollectedResources(nullptr);
    // Repeats are dropped when the requests are made, so pkgD is asked for once although D was
    // collected twice. The null callback is accepted.
    EXPECT_EQ(pool.loader.requested, (std::vector<std::string>{"pkgA", "pkgB", "pkgD", "pkgC"}));
    pool.loader.StepAll();
    // False means that nothing is left to load, in which case no load needs to be started.
    EXPECT_FALSE(pool.CollectLoadResources("A"));
    EXPECT_EQ(Collected(), "");
    EXPECT_FALSE(pool.IsLoadingResources());
}

TEST_F(WindowResourcePoolBaseTest, ADependencyCycleOrAnUnknownDependencyCollectsNothing) {
    struct Case {
        std::vector<std::pair<std::string, std::vector<std::string>>> registrations;
        const char *message;
    } cases[] = {
        {{{"A", {"B"}}, {"B", {"C"}}, {"C", {"A"}}}, "窗口（A）的依赖窗口形成循环：A -> B -> C -> A"},
        {{{"A", {"A"}}}, "窗口（A）的依赖窗口形成循环：A -> A"},
        {{{"A", {"B"}}, {"B", {"C"}}, {"C", {"B"}}}, "窗口（B）的依赖窗口形成循环：B -> C -> B"},
        {{{"A", {"B", "Z"}}, {"B", {}}}, "窗口（Z）未注册"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // The rows reuse the same names, and registering a name twice throws.
        pool.Reset();
        for (const auto &[name, deps] : c.registrations) Register(name, deps);
        // The message starts at the window where the loop closes, not where the search began:
        // collecting A over A -> B -> C -> B reports B -> C -> B.
        EXPECT_EQ(ThrownMessage([&] { pool.CollectLoadResources("A"); }), c.message);
        // In the last row A and B are fine and just Z is unknown. The list is still empty, so a
        // failed collection leaves no partial list for the next load to pick up.
        EXPECT_EQ(Collected(), "");
    }
}

TEST_F(WindowResourcePoolBaseTest, CallbacksRunInRequestOrderWithTheirOwnResults) {
    struct Case {
        const char *name;
        int framesA, framesB;
        bool failA, failB;
        const char *afterFirstFrame;
        const char *atTheEnd;
    } cases[] = {
        {"B finishes first and waits for A", 3, 1, false, false, "", "A ok; B ok"},
        {"A finishes first", 1, 3, false, false, "A ok", "A ok; B ok"},
        {"a failed A does not fail the B that waited for it", 3, 1, true, false, "", "A failed; B ok"},
        {"a failed B that waited is told so", 3, 1, false, true, "", "A ok; B failed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        pool.Reset();
        // The loader remembers packages across rows. With pkgA still loaded, Load would find
        // nothing to collect and its ASSERT would fail.
        pool.loader.loaded.clear();
        pool.loader.failing.clear();
        Journal::Take();
        Register("A");
        Register("B");
        pool.loader.frames = {{"pkgA", c.framesA}, {"pkgB", c.framesB}};
        if (c.failA) pool.loader.failing.insert("pkgA");
        if (c.failB) pool.loader.failing.insert("pkgB");
        Load("A");
        Load("B");
        EXPECT_TRUE(pool.IsLoadingResources());
        pool.loader.Step();
        auto first = Journal::Take();
        // In the first row pkgB arrives on step one and pkgA on step three, so nothing is
        // journaled yet. In the second row A is done and need not wait for B.
        EXPECT_EQ(first, c.afterFirstFrame);
        pool.loader.StepAll();
        auto rest = Journal::Take();
        // Take emptied the journal after the first step, so both parts are joined again to compare
        // the whole sequence.
        EXPECT_EQ(first.empty() ? rest : first + "; " + rest, c.atTheEnd);
        EXPECT_FALSE(pool.IsLoadingResources());
    }
}

TEST_F(WindowResourcePoolBaseTest, ACallbackWithoutALoadTakesTheResultOfTheOneBeforeIt) {
    Register("A");
    pool.loader.failing.insert("pkgA");
    Load("A");
    // No load belongs to this callback. It is queued behind A and inherits A's failure.
    pool.AddLoadedCallback([](bool ok) { Journal::Add(std::string("waiter ") + (ok ? "ok" : "failed")); }, true);
    pool.loader.StepAll();
    EXPECT_EQ(Journal::Take(), "A failed; waiter failed");
    // With nothing before it, it does not wait at all.
    pool.AddLoadedCallback([](bool ok) { Journal::Add(std::string("alone ") + (ok ? "ok" : "failed")); }, true);
    EXPECT_EQ(Journal::Take(), "alone ok");
    EXPECT_FALSE(pool.IsLoadingResources());
}

TEST_F(WindowResourcePoolBaseTest, TheQueueStartsAgainFromIdZero) {
    Register("A");
    Register("B");
    Load("A");
    Load("B");
    pool.loader.StepAll();
    // Without this B would count as loaded, and the next Load would have nothing to request.
    pool.loader.loaded.clear();
    Load("B");
    // The first two loads get 0 and 1. The queue has run empty before the third, so counting
    // starts at 0 again.
    EXPECT_EQ(pool.loadIds, (std::vector<int32_t>{0, 1, 0}));
    pool.loader.StepAll();
    EXPECT_EQ(Journal::Take(), "A ok; B ok; B ok");
}

TEST_F(WindowResourcePoolBaseTest, AThrowingCallbackDoesNotStallTheQueue) {
    Register("A");
    Register("B");
    // pkgB arrives on step one and waits; pkgA arrives on step two, where both callbacks become
    // due.
    pool.loader.frames = {{"pkgA", 2}, {"pkgB", 1}};
    ASSERT_TRUE(pool.CollectLoadResources("A"));
    pool.LoadCollectedResources([](bool) { throw ZemraException("boom"); });
    Load("B");
    pool.loader.Step();
    // The exception reaches whoever steps the loader, but only after the queue has moved on: "B
    // ok" is already in the journal when it arrives.
    EXPECT_EQ(ThrownMessage([&] { pool.loader.Step(); }), "boom");
    EXPECT_EQ(Journal::Take(), "B ok");
    EXPECT_FALSE(pool.IsLoadingResources());
}

TEST_F(WindowResourcePoolBaseTest, ResourcesAndTheirCache) {
    Register("A");
    auto first = pool.GetResource("A", true);
    // Nothing has been recycled yet, so the cache is empty and a second object is made.
    auto second = pool.GetResource("A", true);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    // With false the pool looks in the cache only and makes nothing.
    EXPECT_EQ(pool.GetResource("A", false), nullptr);
    // Recycling two of one name keeps the second; nothing would release the first, so it goes.
    pool.Recycle(first);
    pool.Recycle(second);
    EXPECT_TRUE(std::static_pointer_cast<FakeResource>(first)->destroyed);
    auto cached = pool.GetResource("A", true);
    EXPECT_EQ(cached, second);
    EXPECT_EQ(std::static_pointer_cast<FakeResource>(second)->reuses, 1);
    // Handing out the cached resource does not take it out of the cache, so asking again gives the
    // same object.
    EXPECT_EQ(pool.GetResource("A", false), second);
    // Destroying a resource that is not the cached one leaves the cache alone.
    auto third = pool.GetResource("B", true);
    EXPECT_EQ(third, nullptr);
    // B shares A's package but has its own name. The cache goes by window name, so destroying B
    // below concerns B's resource alone.
    Register("B", {}, "pkgA");
    third = pool.GetResource("B", true);
    pool.Recycle(third);
    pool.Destroy("B");
    EXPECT_EQ(pool.GetResource("B", false), nullptr);
    EXPECT_TRUE(std::static_pointer_cast<FakeResource>(third)->destroyed);
    pool.Clear();
    EXPECT_TRUE(std::static_pointer_cast<FakeResource>(second)->destroyed);
    EXPECT_EQ(pool.GetResource("A", false), nullptr);
    pool.Reset();
    // Reset also drops the registration, so not even a call that may create can produce a
    // resource.
    EXPECT_EQ(pool.GetResource("A", true), nullptr);
}

TEST_F(WindowResourcePoolBaseTest, UnRegisterDestroysTheCachedResource) {
    Register("A");
    auto resource = pool.GetResource("A", true);
    // Just a recycled resource is in the cache, where UnRegister can find and destroy it.
    pool.Recycle(resource);
    pool.UnRegister("A");
    EXPECT_TRUE(std::static_pointer_cast<FakeResource>(resource)->destroyed);
    EXPECT_EQ(pool.GetResourceInfo("A"), nullptr);
    // This call is a check in itself: it would throw if the name were still taken.
    Register("A");
}

} // namespace
} // namespace zemra::test
