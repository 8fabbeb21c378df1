/*
 * Runs the static WindowManager against a test bed whose fake pool, windows and package loader
 * leave traces the tests can read. Windows and their events write into a shared Journal, and
 * Journal::Take returns that text and empties it, so a check sees just what happened since the
 * last Take. A package registered as not loaded arrives when the test steps the loader, which lets
 * a test pick the order in which loads finish. Layers run from Bottom over Normal to Top, and many
 * expected strings depend on which layer a window was registered in.
 */
#include "zemra/ui/base/window_manager.h"

#include "support/thrown.h"
#include "support/ui_fakes.h"
#include "zemra/base/ui_class_registry.h"
#include "zemra/core/logger.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/ui/base/window_event_args.h"
#include "zemra/ui/base/window_group.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

// A type of its own, so that the declaration below belongs to it and not to FakeWindow, which
// other tests register by hand.
struct ShopWindow : FakeWindow {};

} // namespace
} // namespace zemra::test

// The strings are the window group, window name, package and dependency, in the order
// RegisterAClassByItsDeclaration reads them back. The type is written in full because this line
// stands outside the namespace.
ZEMRA_UI_CLASS(zemra::test::ShopWindow, "Top", "ShopWnd", "Shop", "ShopTips");

namespace zemra::test {
namespace {

// Keeps warnings and drops the other levels. Assert does nothing either, so a failed assertion
// goes unnoticed while this logger is set.
class WarningLog : public ILogger {
public:
    void Log(const std::string &) override {}
    void Warn(const std::string &message) override { warnings.push_back(message); }
    void Error(const std::string &) override {}
    void Assert(bool, const std::string &) override {}
    std::vector<std::string> warnings;
};

class WindowManagerTest : public testing::Test {
protected:
    // Call this before the window is first shown, because the setup is applied to a window as it
    // is made. It replaces an earlier setup of the same name. The type is captured by value since
    // the lambda outlives this call.
    void TypeOf(const std::string &name, WindowType type) {
        bed.pool->setup[name] = [type](FakeWindow &window) { window.SetType(type); };
    }

    UITestBed bed;
};

// The rows share one bed and run from top to bottom, so what a row registers or shows is still
// there for the next. The row without a chosen group follows the failed BeginRegister, and so also
// shows that the failure left no group chosen.
TEST_F(WindowManagerTest, MisuseMessages) {
    bed.Register("A");
    struct Case {
        const char *what;
        std::function<void()> action;
        const char *message;
    } cases[] = {
        {"a group added twice",
         [] { WindowManager::AddWindowGroup(std::make_shared<WindowGroup>("Normal", nullptr)); },
         "Already add WindowGroup(Normal)"},
        {"registering into an unknown group",
         [] { WindowManager::Register("Nope", "W", "pkg", typeid(FakeWindow)); }, "Can not find the WindowGroup(Nope)"},
        {"BeginRegister with an unknown group", [] { WindowManager::BeginRegister("Nope"); },
         "窗口组(Nope)不存在，需要在预制体配置好窗口组组件)"},
        {"registering with no group chosen", [] { WindowManager::Register("W", "pkg", typeid(FakeWindow), {}); },
         "窗口（W）需要设置窗口组名"},
        {"showing an unregistered window", [] { WindowManager::ShowWindow("W"); }, "窗口（W）未注册"},
        {"showing at once a window of no group", [] { WindowManager::ShowWindowImmediately("W"); },
         "窗口（W）未注册到窗口组"},
        {"the pool already knows the name",
         [this] {
             // RegisterHeader makes the name known to the pool but to no window group. The
             // manager's own duplicate check, which would merely warn, therefore finds nothing,
             // and the pool's check throws.
             bed.RegisterHeader("H");
             WindowManager::Register("Normal", "H", "pkg", typeid(FakeWindow));
         },
         "已经注册窗口（H），请保持窗口名唯一"},
        {"a typed lookup of another class",
         [] {
             // The window has to exist, or the typed lookup would have no object whose class it
             // could compare.
             WindowManager::ShowWindowImmediately("A");
             WindowManager::GetWindow<OtherWindow>("A");
         },
         "窗口（A）的类型是FakeWindow，不是OtherWindow"},
    };
    for (const auto &c : cases) EXPECT_EQ(ThrownMessage(c.action), c.message) << c.what;
}

// A name already held by a window group is a warning and not an exception, unlike a name that just
// the pool knows.
TEST_F(WindowManagerTest, RegisteringANameTwiceWarnsAndKeepsTheFirst) {
    auto log = std::make_shared<WarningLog>();
    Logger::SetLogger(log);
    bed.Register("A", "Normal");
    // Group, package and class all differ from the first registration, so the stack and the asset
    // name below tell which of the two was kept.
    WindowManager::Register("Top", "A", "other", typeid(OtherWindow));
    // The logger is a static setting, so it is undone before the checks. Otherwise later code
    // would go on logging into this test's object.
    Logger::SetLogger(nullptr);
    // Comparing the whole vector also fails on a second warning. The text names Normal, the group
    // that holds the window, not the Top that was asked for.
    EXPECT_EQ(log->warnings, std::vector<std::string>{"窗口（A）已经注册到窗口组($Normal）"});
    WindowManager::ShowWindow("A");
    EXPECT_EQ(bed.StackText("Normal"), "A");
    EXPECT_EQ(WindowManager::ResourcePool()->GetResourceInfo("A")->AssetName, "pkgA");
}

TEST_F(WindowManagerTest, RegisterAClassByItsDeclaration) {
    // Showing ShopWnd also collects its dependency, and an unregistered one would throw. ShopTips
    // uses the same package, so the loader below must see one request for "Shop", not two.
    bed.pool->Register("ShopTips", "Shop", typeid(FakeHeader));
    WindowManager::RegisterClass<ShopWindow>();
    auto info = WindowManager::ResourcePool()->GetResourceInfo("ShopWnd");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->AssetName, "Shop");
    EXPECT_EQ(info->DepWindowNames, std::vector<std::string>{"ShopTips"});
    WindowManager::ShowWindow("ShopWnd");
    bed.pool->loader.StepAll();
    EXPECT_EQ(bed.pool->loader.requested, std::vector<std::string>{"Shop"});
    EXPECT_EQ(bed.StackText("Top"), "ShopWnd");
    // OtherWindow has no declaration, so there is no group, name or package to register it with.
    EXPECT_EQ(ThrownMessage([] { WindowManager::RegisterClass<OtherWindow>(); }),
              "窗口类型（OtherWindow）不存在属性UIClassAttribute，请为窗口添加UIClassAttribute");
}

TEST_F(WindowManagerTest, WindowsAreShownInRequestOrderWhateverOrderTheirPackagesFinish) {
    bed.Register("X", "Normal", "", {}, false);
    bed.Register("Y", "Top", "", {}, false);
    bed.Register("Z", "Bottom");
    // pkgY arrives on the first step and pkgX on the third, the reverse of the order in which the
    // windows are asked for.
    bed.pool->loader.frames = {{"pkgX", 3}, {"pkgY", 1}};
    WindowManager::ShowWindow("X", std::string("x"));
    WindowManager::ShowWindow("Y", std::string("y"));
    // Z needs nothing, but waits its turn behind the loads asked for before it.
    WindowManager::ShowWindow("Z", std::string("z"));
    bed.pool->loader.Step();
    EXPECT_EQ(Journal::Take(), "");
    // Y's package is there by now, but Y is not even created until X, which was asked for first,
    // has had its turn.
    EXPECT_EQ(WindowManager::GetWindow("Y"), nullptr);
    bed.pool->loader.StepAll();
    // Y in Top covers X in Normal, and OnCover comes after Y's own Show event. Z is in the lowest
    // layer, so its show covers nothing.
    EXPECT_EQ(Journal::Take(), "X.Init; X.Show(x); event Show X; Y.Init; Y.Show(y); event Show Y; X.OnCover; "
                               "Z.Init; Z.Show(z); event Show Z");
    // Loaded now: shown at once.
    WindowManager::CloseWindow("Z");
    Journal::Take();
    WindowManager::ShowWindow("Z");
    // Init runs again because closing destroyed the first Z. Show has no brackets because no data
    // was passed.
    EXPECT_EQ(Journal::Take(), "Z.Init; Z.Show; event Show Z");
}

TEST_F(WindowManagerTest, AWindowIsShownOnlyWhenEveryPackageOfItsRunLoaded) {
    // X needs its own package and its dependency's; the dependency fails, X's own reports last.
    bed.Register("Dep", "Normal", "", {}, false);
    bed.Register("X", "Normal", "", {"Dep"}, false);
    bed.pool->loader.frames = {{"pkgX", 2}, {"pkgDep", 1}};
    bed.pool->loader.failing.insert("pkgDep");
    WindowManager::ShowWindow("X");
    bed.pool->loader.StepAll();
    // pkgDep fails on step one and pkgX loads on step two. If the last report alone decided the
    // result, X would be shown here.
    EXPECT_EQ(Journal::Take(), "");
    EXPECT_EQ(bed.pool->created.count("X"), 0u);
    // A failed run must leave the queue too, or later shows would wait behind it forever.
    EXPECT_FALSE(WindowManager::ResourcePool()->IsLoadingResources());
    // The failed package is tried again by the next show.
    bed.pool->loader.failing.clear();
    WindowManager::ShowWindow("X");
    // pkgX stayed loaded from the first try and is not requested again; just the failed pkgDep
    // appears twice.
    EXPECT_EQ(bed.pool->loader.requested, (std::vector<std::string>{"pkgX", "pkgDep", "pkgDep"}));
    bed.pool->loader.StepAll();
    EXPECT_EQ(bed.StackText(), "X");
}

TEST_F(WindowManagerTest, AFailedLoadShowsNothingAndALaterShowRetries) {
    bed.Register("X", "Normal", "", {}, false);
    bed.Register("Y", "Normal", "", {}, false);
    // pkgY arrives on step one and waits; pkgX fails on step two, which ends the wait.
    bed.pool->loader.frames = {{"pkgX", 2}, {"pkgY", 1}};
    bed.pool->loader.failing.insert("pkgX");
    WindowManager::ShowWindow("X");
    WindowManager::ShowWindow("Y");
    bed.pool->loader.StepAll();
    // Y, which loaded while it waited for X, is shown with its own result.
    EXPECT_EQ(Journal::Take(), "Y.Init; Y.Show; event Show Y");
    EXPECT_EQ(bed.pool->created.count("X"), 0u);
    bed.pool->loader.failing.clear();
    WindowManager::ShowWindow("X");
    bed.pool->loader.StepAll();
    // Y is listed first because it was shown first; the retried X lies on top of it.
    EXPECT_EQ(bed.StackText(), "Y* X");
}

TEST_F(WindowManagerTest, ShowingTwiceWhileThePackageLoadsShowsOneWindowTwice) {
    bed.Register("X", "Normal", "", {}, false);
    WindowManager::ShowWindow("X", std::string("first"));
    WindowManager::ShowWindow("X", std::string("second"));
    bed.pool->loader.StepAll();
    // The first queued show creates the window. The second finds it open and just calls Show with
    // the new data, without another Init or Show event.
    EXPECT_EQ(Journal::Take(), "X.Init; X.Show(first); event Show X; X.Show(second)");
    EXPECT_EQ(bed.pool->created["X"], 1);
}

TEST_F(WindowManagerTest, ClosingAWindowWhileItLoadsDoesNotStopItsShow) {
    bed.Register("X", "Normal", "", {}, false);
    WindowManager::ShowWindow("X");
    // No window exists yet, so the close finds nothing to act on and leaves the queued show in
    // place. A caller that wants X gone has to close it after the load.
    WindowManager::CloseWindow("X");
    EXPECT_EQ(Journal::Take(), "");
    bed.pool->loader.StepAll();
    EXPECT_EQ(bed.StackText(), "X");
}

TEST_F(WindowManagerTest, CoverAndRevealReachOnlyTheNearestLowerLayerThatShows) {
    // A is shown before B, so B becomes the top of Bottom and is the one told about cover and
    // reveal; A hears nothing.
    for (const char *name : {"A", "B"}) bed.Register(name, "Bottom");
    bed.Register("T", "Top");
    bed.Register("Never", "Normal");
    TypeOf("A", WindowType::Normal);
    TypeOf("B", WindowType::Normal);
    WindowManager::ShowWindow("A");
    WindowManager::ShowWindow("B");
    Journal::Take();
    WindowManager::ShowWindow("T");
    // Normal is empty and skipped; only Bottom's top is covered.
    EXPECT_EQ(Journal::Take(), "T.Init; T.Show; event Show T; B.OnCover");
    WindowManager::CloseWindow("T");
    EXPECT_EQ(Journal::Take(), "event Close T; T.Close; T.Destroy; B.OnReveal");
    // A registered window never created still reveals the layer below when its own is empty.
    WindowManager::CloseWindow("Never");
    EXPECT_EQ(Journal::Take(), "B.OnReveal");
    WindowManager::ShowWindow("T");
    Journal::Take();
    WindowManager::CloseAllWindows();
    // Closing all windows sends no Close events and no OnReveal, unlike the single close of T
    // above. It goes from the lowest layer up and, within Bottom, from A to B.
    EXPECT_EQ(Journal::Take(), "A.Close; A.Destroy; B.Close; B.Destroy; T.Close; T.Destroy");
    EXPECT_FALSE(bed.Container("Bottom").active);
}

// The group list runs from the greatest depth to the smallest: Bottom with 5 comes first and Top
// with -1 last.
TEST_F(WindowManagerTest, UpdateGroupsOrdersTheLayersByDepth) {
    bed.Container("Bottom").SetDepth(5);
    bed.Container("Top").SetDepth(-1);
    WindowManager::UpdateGroups();
    std::string order;
    for (const auto &group : WindowManager::WindowGroupList()) order += group->Name() + " ";
    EXPECT_EQ(order, "Bottom Normal Top ");
    // Normal now ties with Bottom at 5. Equal depths keep the order they had in the list, so
    // Bottom stays in front.
    bed.Container("Normal").SetDepth(5);
    WindowManager::UpdateGroups();
    order.clear();
    for (const auto &group : WindowManager::WindowGroupList()) order += group->Name() + " ";
    EXPECT_EQ(order, "Bottom Normal Top ");
    // 9 is greater than both 5s, so Top moves to the front while the tied pair keeps its order.
    bed.Container("Top").SetDepth(9);
    WindowManager::UpdateGroups();
    order.clear();
    for (const auto &group : WindowManager::WindowGroupList()) order += group->Name() + " ";
    EXPECT_EQ(order, "Top Bottom Normal ");
}

TEST_F(WindowManagerTest, TopWindowQueries) {
    bed.Register("A", "Bottom");
    bed.Register("B", "Normal");
    bed.Register("C", "Normal");
    bed.Register("T", "Top");
    WindowManager::ShowWindow("A");
    WindowManager::ShowWindow("B");
    WindowManager::ShowWindow("C");
    WindowManager::ShowWindow("T");
    EXPECT_EQ(WindowManager::GetTopWindow(), bed.Window("T"));
    // The names passed in are layers to leave out. Without Top the search ends in Normal, where C
    // lies above B.
    EXPECT_EQ(WindowManager::GetTopWindow({"Top"}), bed.Window("C"));
    // The flag makes GetTopWindow pass over Normal, so the search falls through to A in Bottom.
    // Asking for the group by name further down still finds C.
    WindowManager::GetWindowGroup("Normal")->SetIgnoreGetTopWindow(true);
    EXPECT_EQ(WindowManager::GetTopWindow({"Top"}), bed.Window("A"));
    // Two layers are excluded and the third is ignored, so no window is left to return.
    EXPECT_EQ(WindowManager::GetTopWindow({"Top", "Bottom"}), nullptr);
    EXPECT_EQ(WindowManager::GetGroupTopWindow("Normal"), bed.Window("C"));
    EXPECT_EQ(WindowManager::GetGroupTopWindow("Nope"), nullptr);
    // A hidden top counts.
    WindowManager::GetWindowGroup("Top")->Hide("T");
    EXPECT_EQ(WindowManager::GetTopWindow(), bed.Window("T"));
}

TEST_F(WindowManagerTest, GetWindowOfAnUnknownNameLogsAnError) {
    LogCapture log;
    EXPECT_EQ(WindowManager::GetWindow("Nope"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "窗口组不存在"));
    bed.Register("A");
    // A registered window that was never shown gives null as well, so null alone does not tell a
    // caller whether the name is unknown.
    EXPECT_EQ(WindowManager::GetWindow("A"), nullptr);
}

TEST_F(WindowManagerTest, GetWindowAsync) {
    bed.Register("A");
    bed.Register("X", "Normal", "", {}, false);
    std::vector<std::string> got;
    // Writes "none" for a null window, which separates a callback that got nothing from one that
    // never ran.
    auto record = [&got](std::shared_ptr<IWindow> window) { got.push_back(window ? window->Name() : "none"); };
    // A registered window is handed over at once, even before it exists.
    WindowManager::GetWindowAsync("A", record);
    // An unregistered name while nothing loads: nothing at all.
    WindowManager::GetWindowAsync("Later", record);
    // The single entry comes from A. The callback for the unregistered "Later" was neither run nor
    // kept.
    EXPECT_EQ(got, std::vector<std::string>{"none"});
    // While a load runs, it waits; the name registered meanwhile is looked up again.
    WindowManager::ShowWindow("X");
    WindowManager::GetWindowAsync("Later", record);
    bed.Register("Later");
    // The immediate show does not queue behind pkgX, so "Later" already exists when its waiting
    // callback is served.
    WindowManager::ShowWindowImmediately("Later");
    WindowManager::GetWindowAsync("Missing", record);
    LogCapture log;
    bed.pool->loader.StepAll();
    // "Missing" is still unknown when its turn comes: its callback is not run, and the error below
    // is the one trace of it.
    EXPECT_EQ(got, (std::vector<std::string>{"none", "Later"}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "异步获取窗口,还是为空"));
}

TEST_F(WindowManagerTest, ConvenienceWindows) {
    // The helpers show windows under these fixed names, so the names must be registered before a
    // helper is called.
    for (const char *name : {"QuicktipsWnd", "LoadingWnd", "DialogWnd", "SkipADWnd"}) bed.Register(name, "Top");
    WindowManager::ShowQuicktips(std::string("hi"));
    EXPECT_EQ(Text(bed.Window("QuicktipsWnd")->lastUserdata), "hi");

    EXPECT_FALSE(WindowManager::IsLoading());
    WindowManager::ShowLoading();
    auto loading = bed.Window("LoadingWnd");
    // The any_cast throws if the stored type differs, so this line also checks that ShowLoading
    // passes a shared_ptr and not a plain LoadingData.
    auto shown = std::any_cast<std::shared_ptr<LoadingData>>(loading->lastUserdata);
    EXPECT_EQ(shown->progressValue, 0);
    // Already open: the data goes to the window instead.
    auto data = std::make_shared<LoadingData>();
    data->progressValue = 40;
    Journal::Take();
    WindowManager::ShowLoading(data);
    // The open window gets no second Show; the new data arrives through the field read below, as
    // the same pointer.
    EXPECT_EQ(Journal::Take(), "");
    EXPECT_EQ(std::any_cast<std::shared_ptr<LoadingData>>(loading->something), data);
    WindowManager::HideLoading();
    // HideLoading reports full progress to the window through the same path.
    EXPECT_EQ(std::any_cast<std::shared_ptr<LoadingData>>(loading->something)->progressValue, 100);
    EXPECT_FALSE(WindowManager::IsLoading());
    // IsLoading follows the window's using number: it turns true again here without another
    // ShowLoading.
    loading->SetUsingNumber(1);
    EXPECT_TRUE(WindowManager::IsLoading());

    int ok = 0;
    WindowManager::ShowDialogWnd("sure?", [&ok] { ++ok; }, nullptr, 0);
    EXPECT_EQ(Text(bed.Window("DialogWnd")->lastUserdata), "sure?|0");
    // The action was attached to the window after the show, so the test can run it as a button
    // would.
    bed.Window("DialogWnd")->okAction();
    EXPECT_EQ(ok, 1);
    WindowManager::ShowDialogWnd("plain", nullptr, nullptr, 2);
    // With 2 and no actions the window gets the bare text, while the call with 0 above gave
    // "sure?|0".
    EXPECT_EQ(Text(bed.Window("DialogWnd")->lastUserdata), "plain");

    WindowManager::ShowSkipWnd(Vec2{1, 2}, [&ok] { ok += 10; }, nullptr);
    auto skip = bed.Window("SkipADWnd");
    EXPECT_EQ(std::any_cast<Vec2>(skip->lastUserdata).x, 1);
    skip->okAction();
    // The dialog's action added 1 and the skip action adds 10, so 11 means that each ran once.
    EXPECT_EQ(ok, 11);
}

TEST_F(WindowManagerTest, DialogActionsAreNotAttachedWhenTheWindowStillLoads) {
    bed.Register("DialogWnd", "Top", "", {}, false);
    // The actions are set on a window that exists when the show returns. Here there is none yet,
    // so the queued show carries the text and the number but the actions are lost.
    WindowManager::ShowDialogWnd("sure?", [] {}, [] {}, 1);
    bed.pool->loader.StepAll();
    auto dialog = bed.Window("DialogWnd");
    EXPECT_EQ(Text(dialog->lastUserdata), "sure?|1");
    EXPECT_FALSE(dialog->okAction);
}

// Windows show and close windows from inside the callbacks the manager makes.
TEST_F(WindowManagerTest, ShowAndCloseFromInsideAWindowsOwnEvents) {
    bed.Register("A", "Bottom");
    TypeOf("A", WindowType::Normal);
    bed.Register("X", "Top");
    WindowManager::ShowWindow("A");

    // Closed by its own Show event listener: the layer below is revealed, and not covered after.
    bed.pool->setup["X"] = [](FakeWindow &window) {
        // The listener is added in Init, which comes before the Show event, so it hears the very
        // first one. It may hold a reference to the window because it lives in that window.
        window.onInit = [&window] {
            window.AddEvent(static_cast<int32_t>(WindowEventType::Show), EventAction([&window](EventArgs *args) {
                                // Compares the window in the event with this one, so that another
                                // window's Show event would not close X.
                                if (static_cast<WindowEventArgs *>(args)->Window.get() == &window)
                                    WindowManager::CloseWindow("X");
                            }));
        };
    };
    Journal::Take();
    WindowManager::ShowWindow("X");
    // The close runs to its end inside the Show event, A.OnReveal included. The outer show then
    // has to notice that X is gone, or A would be covered by a window that no longer exists.
    EXPECT_EQ(Journal::Take(), "X.Init; X.Show; event Show X; event Close X; X.Close; X.Destroy; A.OnReveal");
    EXPECT_EQ(bed.StackText("Top"), "");

    // Closed inside its own Show(): no header and no Show event after its Close event.
    bed.RegisterHeader("Bar");
    bed.pool->setup["X"] = [](FakeWindow &window) {
        window.headerName = "Bar";
        window.onShow = [] { WindowManager::CloseWindow("X"); };
    };
    WindowManager::ShowWindow("X");
    EXPECT_EQ(Journal::Take(), "X.Init; X.Show; event Close X; X.Close; X.Destroy; A.OnReveal");
    // The setup asked for the header "Bar", so null here shows that the rest of the show was
    // skipped after the close.
    EXPECT_EQ(WindowManager::GetWindowGroup("Top")->GetWindowHeader(), nullptr);

    // Shown again by a listener of its own Close event: it stays open.
    bed.pool->setup["X"] = [](FakeWindow &window) {
        window.onInit = [&window] {
            window.AddEvent(static_cast<int32_t>(WindowEventType::Close), EventAction([](EventArgs *) {
                                WindowManager::ShowWindow("X", std::string("back"));
                            }));
        };
    };
    WindowManager::ShowWindow("X");
    Journal::Take();
    WindowManager::CloseWindow("X");
    // The show from inside the Close event reuses the same window, hence no Init, and the outer
    // close stops before Close and Destroy.
    EXPECT_EQ(Journal::Take(), "event Close X; X.Show(back); event Show X");
    EXPECT_EQ(bed.StackText("Top"), "X");
    EXPECT_EQ(WindowManager::GetWindow("X"), bed.Window("X"));

    // Showing itself again from its own Show event only calls Show once more.
    bed.Register("Y", "Normal");
    bed.pool->setup["Y"] = [](FakeWindow &window) {
        window.onInit = [&window] {
            window.AddEvent(static_cast<int32_t>(WindowEventType::Show), EventAction([&window](EventArgs *args) {
                                if (static_cast<WindowEventArgs *>(args)->Window.get() == &window &&
                                    window.lastUserdata.has_value())
                                    WindowManager::ShowWindow("Y");
                            }));
        };
    };
    Journal::Take();
    WindowManager::ShowWindow("Y", std::string("once"));
    // The nested show adds one Show and no event. A is covered once, after both.
    EXPECT_EQ(Journal::Take(), "Y.Init; Y.Show(once); event Show Y; Y.Show; A.OnCover");
}

TEST_F(WindowManagerTest, UnRegisterClosesAndForgetsTheWindow) {
    bed.Register("A");
    // Such a window is meant to outlive its close, so the destroyed resource below shows that
    // UnRegister does not leave it behind.
    bed.pool->setup["A"] = [](FakeWindow &window) { window.SetDestroyOnClose(false); };
    WindowManager::ShowWindow("A");
    // Taken beforehand, because the window cannot be looked up once it is unregistered.
    auto resource = std::static_pointer_cast<FakeResource>(bed.Window("A")->Resource());
    WindowManager::UnRegister("A");
    EXPECT_TRUE(resource->destroyed);
    EXPECT_EQ(ThrownMessage([] { WindowManager::ShowWindow("A"); }), "窗口（A）未注册");
    // The name is free again, even for another group: no warning or exception stands in the way,
    // and the window opens in Top.
    bed.Register("A", "Top");
    WindowManager::ShowWindow("A");
    EXPECT_EQ(bed.StackText("Top"), "A");
}

TEST_F(WindowManagerTest, ResetEmptiesEverythingButThePool) {
    bed.Register("A");
    WindowManager::ShowWindow("A");
    WindowManager::Reset();
    EXPECT_TRUE(bed.Container("Normal").destroyed);
    EXPECT_EQ(WindowManager::GetWindowGroup("Normal"), nullptr);
    EXPECT_TRUE(WindowManager::WindowGroupList().empty());
    // The pool object stays the same, but its registrations are gone, so windows and groups must
    // be registered anew before the next show.
    EXPECT_EQ(WindowManager::ResourcePool(), bed.pool);
    EXPECT_EQ(bed.pool->GetResourceInfo("A"), nullptr);
    // Reset closes windows as CloseAllWindows does, without a Close event.
    EXPECT_EQ(Journal::Take(), "A.Init; A.Show; event Show A; A.Close; A.Destroy");
}

} // namespace
} // namespace zemra::test
