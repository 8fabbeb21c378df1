/*
 * Pins down the exact order of calls and events when windows of a group are shown, covered,
 * hidden, revealed and closed, together with the group's shared header. A call to WindowManager
 * reaches the group, the fake windows and headers write their steps to the Journal, and the test
 * compares that text and the stack. Journal::Take empties the journal, so a test calls it after
 * its preparations to keep only the steps it is about. In the stack text the top window comes last
 * and a star marks a hidden one.
 */
#include "zemra/ui/base/window_group.h"

#include "support/thrown.h"
#include "support/ui_fakes.h"
#include "zemra/ui/base/window_event_args.h"
#include "zemra/ui/base/window_header_info.h"
#include "zemra/ui/base/window_manager.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

class WindowGroupTest : public testing::Test {
protected:
    // Registers the windows of a "A:Normal B:HideOne" list into the Normal group with those types.
    void Windows(const std::vector<std::pair<std::string, WindowType>> &windows) {
        for (const auto &[name, type] : windows) {
            // The tables use the same names again and again, so a name is registered only once,
            // while its setup is replaced each time.
            if (!WindowManager::ResourcePool()->GetResourceInfo(name)) bed.Register(name);
            // There is one setup per name: a test that assigns its own afterwards replaces this
            // one, type included.
            bed.pool->setup[name] = [type = type](FakeWindow &window) { window.SetType(type); };
        }
    }
    void Open(const std::string &names) {
        // Each letter is a window name: "ABC" opens A, then B, then C, which ends on top.
        for (char c : names) WindowManager::ShowWindowImmediately(std::string(1, c));
    }

    UITestBed bed;
};

// What showing X of each type does to A and B, both Normal and showing, B on top.
TEST_F(WindowGroupTest, WindowTypeRulesOnTheOpenWindows) {
    // Closing comes before hiding: CloseOne with HideOne closes B and then hides A, the new top.
    // HideAll wins over HideOne, and after CloseAll nothing is left to hide. CloseAll works from
    // the top down, HideAll from the bottom up. CloseTop finds nothing above a new window, so it
    // closes none. B gets OnCover only when X is Normal.
    constexpr auto N = WindowType::Normal;
    struct Case {
        WindowType type;
        const char *journal;
        const char *stack;
    } cases[] = {
        {N, "X.Init; B.OnCover; X.Show; event Show X", "A B X"},
        {WindowType::CloseAll,
         "X.Init; event Close B; B.OnCloseByWindow(X); B.Close; B.Destroy; "
         "event Close A; A.OnCloseByWindow(X); A.Close; A.Destroy; X.Show; event Show X",
         "X"},
        {WindowType::CloseTop, "X.Init; X.Show; event Show X", "A B X"},
        {WindowType::CloseOne, "X.Init; event Close B; B.OnCloseByWindow(X); B.Close; B.Destroy; X.Show; event Show X",
         "A X"},
        {WindowType::HideAll, "X.Init; A.Hide; B.Hide; X.Show; event Show X", "A* B* X"},
        {WindowType::HideOne, "X.Init; B.Hide; X.Show; event Show X", "A B* X"},
        {WindowType::CloseOne | WindowType::HideOne,
         "X.Init; event Close B; B.OnCloseByWindow(X); B.Close; B.Destroy; A.Hide; X.Show; event Show X", "A* X"},
        {WindowType::CloseOne | WindowType::HideAll,
         "X.Init; event Close B; B.OnCloseByWindow(X); B.Close; B.Destroy; A.Hide; X.Show; event Show X", "A* X"},
        {WindowType::CloseAll | WindowType::HideAll,
         "X.Init; event Close B; B.OnCloseByWindow(X); B.Close; B.Destroy; "
         "event Close A; A.OnCloseByWindow(X); A.Close; A.Destroy; X.Show; event Show X",
         "X"},
        {WindowType::HideAll | WindowType::HideOne, "X.Init; A.Hide; B.Hide; X.Show; event Show X", "A* B* X"},
        {WindowType::CloseTop | WindowType::HideOne, "X.Init; B.Hide; X.Show; event Show X", "A B* X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(ToString(c.type));
        // The windows of the previous case must go first, so that the new types apply to windows
        // set up afresh. What this writes to the journal is dropped by the Take below.
        WindowManager::CloseAllWindows();
        Windows({{"A", N}, {"B", N}, {"X", c.type}});
        Open("AB");
        Journal::Take();
        Open("X");
        EXPECT_EQ(Journal::Take(), c.journal);
        EXPECT_EQ(bed.StackText(), c.stack);
        // After CloseAll neither A nor B is left in the group to have a hider. Otherwise B is
        // asked first; where CloseOne has closed it, A is the hidden one.
        bool hides = HasFlag(c.type, WindowType::HideAll) || HasFlag(c.type, WindowType::HideOne);
        if (hides && !HasFlag(c.type, WindowType::CloseAll)) {
            auto hiddenBy = bed.Window("B")->HideByWindow() ? bed.Window("B")->HideByWindow()
                                                            : bed.Window("A")->HideByWindow();
            EXPECT_EQ(hiddenBy, bed.Window("X"));
        }
    }
}

TEST_F(WindowGroupTest, ShowingTheTopWindowAgainOnlyCallsShow) {
    bed.RegisterHeader("Bar");
    Windows({{"A", WindowType::Normal}});
    bed.pool->setup["A"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    Open("A");
    Journal::Take();
    // The window has a header, yet neither the header nor a Show event appears below: only Show
    // runs, with the new userdata.
    WindowManager::ShowWindowImmediately("A", std::string("again"));
    EXPECT_EQ(Journal::Take(), "A.Show(again)");
}

TEST_F(WindowGroupTest, ShowingALowerWindowMovesItToTheTopAndAppliesItsTypeAgain) {
    Windows({{"A", WindowType::Normal}, {"B", WindowType::Normal}, {"C", WindowType::HideOne}});
    Open("ABC");
    // C hid B when it opened, so this is C. A lies further down and stayed visible, since HideOne
    // hides one window only.
    auto hider = bed.Window("B")->HideByWindow();
    Journal::Take();
    WindowManager::ShowWindowImmediately("A");
    // A gets Show, not ShowFromHide; B (hidden by C) keeps its hider.
    EXPECT_EQ(Journal::Take(), "C.OnCover; A.Show; event Show A");
    // The stack was A B* C; A leaves the bottom and goes on top.
    EXPECT_EQ(bed.StackText(), "B* C A");
    EXPECT_EQ(bed.Window("B")->HideByWindow(), hider);
}

TEST_F(WindowGroupTest, CloseTopShownAgainClosesTheWindowsAboveIt) {
    Windows({{"A", WindowType::CloseTop}, {"B", WindowType::Normal}, {"C", WindowType::Normal}});
    Open("ABC");
    Journal::Take();
    // Unlike a new CloseTop window, A now has windows above it. They close from the top down, each
    // told that A is the cause, and A gets no second Init.
    WindowManager::ShowWindowImmediately("A");
    EXPECT_EQ(Journal::Take(), "event Close C; C.OnCloseByWindow(A); C.Close; C.Destroy; "
                               "event Close B; B.OnCloseByWindow(A); B.Close; B.Destroy; A.Show; event Show A");
    EXPECT_EQ(bed.StackText(), "A");
}

// What shows below a closed window: the types are those of the windows opened in order.
TEST_F(WindowGroupTest, RecomputeAfterClose) {
    // After a close the group goes over the remaining windows from the top down. The top one gets
    // OnReveal if it was visible, or ShowFromHide and a Show event if it was hidden. Below a
    // window that hides, the rest is hidden. The closed window's own event, Close and Destroy come
    // last.
    constexpr auto N = WindowType::Normal, H1 = WindowType::HideOne, HA = WindowType::HideAll;
    struct Case {
        const char *name;
        // In opening order, so the last one is on top. With A, B, C as HideOne and D, opening C
        // hides only B. Closing D then reveals C and hides A as well, because the recompute hides
        // everything below C, not just one window.
        std::vector<std::pair<std::string, WindowType>> windows;
        // It need not be the top window: closing B under C still gives C an OnReveal and shows A
        // again.
        std::string closed;
        const char *journal;
        const char *stack;
    } cases[] = {
        {"two HideOne windows: the lower one is shown again, without OnReveal",
         {{"A", H1}, {"B", H1}},
         "B",
         "A.ShowFromHide; event Show A; event Close B; B.Close; B.Destroy",
         "A"},
        {"two Normal windows: the lower one is revealed",
         {{"A", N}, {"B", N}},
         "B",
         "A.OnReveal; event Close B; B.Close; B.Destroy",
         "A"},
        {"everything below a HideOne window is hidden, each by the window above it",
         {{"A", N}, {"B", N}, {"C", H1}, {"D", N}},
         "D",
         "C.OnReveal; A.Hide; event Close D; D.Close; D.Destroy",
         "A* B* C"},
        {"everything below a HideAll window stays hidden",
         {{"A", N}, {"B", HA}, {"C", N}},
         "C",
         "B.OnReveal; event Close C; C.Close; C.Destroy",
         "A* B"},
        {"closing a hidden middle window shows the one below it again",
         {{"A", H1}, {"B", H1}, {"C", N}},
         "B",
         "C.OnReveal; A.ShowFromHide; event Show A; event Close B; B.Close; B.Destroy",
         "A C"},
        {"closing the only window",
         {{"A", N}},
         "A",
         "event Close A; A.Close; A.Destroy",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WindowManager::CloseAllWindows();
        Windows(c.windows);
        std::string names;
        for (const auto &window : c.windows) names += window.first;
        Open(names);
        Journal::Take();
        WindowManager::CloseWindow(c.closed);
        EXPECT_EQ(Journal::Take(), c.journal);
        EXPECT_EQ(bed.StackText(), c.stack);
    }
}

TEST_F(WindowGroupTest, HideByWindowAfterARecompute) {
    Windows({{"A", WindowType::Normal}, {"B", WindowType::Normal}, {"C", WindowType::HideOne}, {"D", WindowType::Normal}});
    Open("ABCD");
    // B was hidden by C on opening and keeps that hider. A is hidden only by this recompute, and
    // its hider is the window directly above it, B, although B is hidden itself.
    WindowManager::CloseWindow("D");
    EXPECT_EQ(bed.Window("B")->HideByWindow(), bed.Window("C"));
    EXPECT_EQ(bed.Window("A")->HideByWindow(), bed.Window("B"));
    EXPECT_EQ(bed.Window("C")->HideByWindow(), nullptr);
}

// The group holds one header at a time. It is handled after the window's Show and before the Show
// event, so a listener to that event finds the new header in place.
TEST_F(WindowGroupTest, OneHeaderFollowsTheWindowItWasProcessedFor) {
    bed.RegisterHeader("Bar");
    bed.RegisterHeader("Tabs");
    Windows({{"A", WindowType::HideOne}, {"B", WindowType::HideOne}, {"C", WindowType::HideOne}});
    bed.pool->setup["A"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    bed.pool->setup["B"] = [](FakeWindow &window) {
        window.headerName = "Bar";
        window.headerUserdata = std::string("gold");
    };
    bed.pool->setup["C"] = [](FakeWindow &window) { window.headerName = "Tabs"; };
    Open("A");
    EXPECT_EQ(Journal::Take(), "A.Init; A.Show; Bar.Init; Bar.Show(A); event Show A");
    Open("B");
    // The same header is shown again for the new window, with its userdata.
    EXPECT_EQ(Journal::Take(), "B.Init; A.Hide; B.Show; Bar.Show(B); event Show B");
    EXPECT_EQ(Text(bed.pool->headers["Bar"]->lastUserdata), "gold");
    Open("C");
    // A different header name closes and destroys the old header before the new one gets its Init.
    EXPECT_EQ(Journal::Take(), "C.Init; B.Hide; C.Show; Bar.Close; Bar.Destroy; Tabs.Init; Tabs.Show(C); event Show C");
    WindowManager::CloseWindow("C");
    // Bar was destroyed when C opened, so it needs a new Init. It is shown twice for B: once as B
    // comes back from hiding, before the Show event, and once more after that event.
    EXPECT_EQ(Journal::Take(), "B.ShowFromHide; Tabs.Close; Tabs.Destroy; Bar.Init; Bar.Show(B); event Show B; "
                               "Bar.Show(B); event Close C; C.Close; C.Destroy");
    auto group = WindowManager::GetWindowGroup("Normal");
    EXPECT_EQ(group->GetWindowHeader<FakeHeader>(), bed.pool->headers["Bar"]);
    // Both the group and the header must point to the current pair, not to the objects from before
    // C.
    EXPECT_EQ(bed.pool->headers["Bar"]->Window(), bed.Window("B"));
    WindowManager::CloseAllWindows("Normal");
    EXPECT_EQ(group->GetWindowHeader(), nullptr);
    // The header leaves the layer; the windows, closed without events, are only disposed of.
    EXPECT_EQ(bed.Container("Normal").children, (std::set<std::string>{"A", "B"}));
}

// Still alive after use, cleared and marked: only their pools hold them.
TEST_F(WindowGroupTest, HeaderInfosAndEventArgumentsGoBackToTheirPools) {
    bed.RegisterHeader("Bar");
    Windows({{"A", WindowType::Normal}});
    bed.pool->setup["A"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    // A weak pointer, so that the test does not keep the argument alive itself. That lock()
    // succeeds later shows that something else, the pool, still holds it.
    std::weak_ptr<EventArgs> argument;
    IEventReceiver receiver;
    WindowManager::AddEvent(&receiver, static_cast<int32_t>(WindowEventType::Show),
                            EventAction([&argument](EventArgs *args) { argument = args->weak_from_this(); }), false);
    Open("A");
    auto info = bed.Window("A")->lastHeaderInfo.lock();
    ASSERT_NE(info, nullptr);
    // The name was Bar while in use; it is emptied on the way back to the pool.
    EXPECT_EQ(info->Name, "");
    // A new request gives out this very object, which proves that it lay in the pool.
    EXPECT_EQ(WindowHeaderInfo::Create("other"), info);
    auto args = std::dynamic_pointer_cast<WindowEventArgs>(argument.lock());
    ASSERT_NE(args, nullptr);
    EXPECT_TRUE(args->Recycled());
    EXPECT_EQ(args->Window, nullptr);
    // The receiver is a local object whose address was registered, so it has to be taken out
    // before the test ends.
    WindowManager::RemoveEvent(&receiver);
}

TEST_F(WindowGroupTest, AWindowWithoutHeaderClosesTheHeader) {
    bed.RegisterHeader("Bar");
    Windows({{"A", WindowType::HideOne}, {"B", WindowType::HideOne}});
    bed.pool->setup["A"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    Open("A");
    Journal::Take();
    Open("B");
    // B names no header, so the one left by A is closed at the point where a new header would have
    // been shown.
    EXPECT_EQ(Journal::Take(), "B.Init; A.Hide; B.Show; Bar.Close; Bar.Destroy; event Show B");
}

TEST_F(WindowGroupTest, AnUnregisteredHeaderNameIsAClearError) {
    Windows({{"A", WindowType::HideOne}});
    bed.pool->setup["A"] = [](FakeWindow &window) { window.headerName = "Nope"; };
    // The name is looked up while the window is being shown, so the error comes out of this call.
    EXPECT_EQ(ThrownMessage([] { WindowManager::ShowWindowImmediately("A"); }), "窗口头（Nope）未注册或不是窗口头");
}

TEST_F(WindowGroupTest, CloseAllWindowsSendsNoEventsAndEmptiesTheGroup) {
    bed.RegisterHeader("Bar");
    Windows({{"A", WindowType::Normal}, {"B", WindowType::HideOne}});
    bed.pool->setup["B"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    Open("AB");
    Journal::Take();
    WindowManager::CloseAllWindows("Normal");
    // The order is from the bottom up with the header last, unlike windows closed by a CloseAll
    // type, which go from the top down and send Close events.
    EXPECT_EQ(Journal::Take(), "A.Close; A.Destroy; B.Close; B.Destroy; Bar.Close; Bar.Destroy");
    EXPECT_EQ(bed.StackText(), "");
    EXPECT_FALSE(bed.Container("Normal").active);
    EXPECT_EQ(WindowManager::GetWindow("A"), nullptr);
    // The window object outlives its place in the group; -1 marks that it has no position in a
    // stack.
    EXPECT_EQ(bed.Window("A")->StackPos(), -1);
}

TEST_F(WindowGroupTest, TheLayerIsActiveExactlyWhileItsStackHoldsWindows) {
    Windows({{"A", WindowType::Normal}});
    // Held by reference, so the checks below see the current state.
    auto &container = bed.Container("Normal");
    Open("A");
    EXPECT_TRUE(container.active);
    EXPECT_EQ(container.topWindow, "A");
    // Switches the layer off and on again while A stays on the stack.
    WindowManager::HideGroup("Normal");
    EXPECT_FALSE(container.active);
    WindowManager::ShowGroup("Normal");
    EXPECT_TRUE(container.active);
    // A hidden window keeps its layer active.
    WindowManager::GetWindowGroup("Normal")->Hide("A");
    EXPECT_TRUE(container.active);
    // Counts visible windows only, so it differs here from whether the stack is empty.
    EXPECT_FALSE(WindowManager::GetWindowGroup("Normal")->HasWindowShown());
    WindowManager::CloseWindow("A");
    EXPECT_FALSE(container.active);
    // With an empty stack ShowGroup must not switch the layer on.
    WindowManager::ShowGroup("Normal");
    EXPECT_FALSE(container.active);
}

TEST_F(WindowGroupTest, ARecycledWindowIsTakenAgainFromTheResourceCache) {
    Windows({{"A", WindowType::Normal}});
    // Makes a close end in Recycle instead of Destroy, which leaves the object available for the
    // next opening.
    bed.pool->setup["A"] = [](FakeWindow &window) { window.SetDestroyOnClose(false); };
    Open("A");
    auto first = bed.Window("A");
    WindowManager::CloseWindow("A");
    EXPECT_EQ(Journal::Take(), "A.Init; A.Show; event Show A; event Close A; A.Close; A.Recycle");
    Open("A");
    EXPECT_EQ(bed.Window("A"), first);
    // The same object went through Init twice but was created once, so Init has to cope with a
    // window that has been used before.
    EXPECT_EQ(first->initCount, 2);
    EXPECT_EQ(bed.pool->created["A"], 1);
    EXPECT_EQ(WindowManager::GetWindow("A"), first);
}

TEST_F(WindowGroupTest, WindowEventsEndWhenTheWindowLeavesItsGroup) {
    Windows({{"A", WindowType::Normal}});
    int calls = 0;
    bed.pool->setup["A"] = [&calls](FakeWindow &window) {
        // The event is added through the window itself, during Init, so that its lifetime is tied
        // to the window's place in the group.
        window.onInit = [&calls, &window] { window.AddEvent(42, EventAction([&calls](EventArgs *) { ++calls; })); };
    };
    Open("A");
    // One send goes to everyone and one to window A by name. Both reach the same handler, hence
    // two calls; after the close the general send finds no handler and the count stays at 2.
    WindowManager::Send(42);
    WindowManager::Send("A", 42);
    EXPECT_EQ(calls, 2);
    WindowManager::CloseWindow("A");
    WindowManager::Send(42);
    EXPECT_EQ(calls, 2);
}

TEST_F(WindowGroupTest, ScreenResizeReachesContainerWindowsAndHeader) {
    bed.RegisterHeader("Bar");
    Windows({{"A", WindowType::Normal}, {"B", WindowType::HideOne}});
    bed.pool->setup["B"] = [](FakeWindow &window) { window.headerName = "Bar"; };
    Open("AB");
    Journal::Take();
    WindowManager::ScreenResize();
    // Windows are told from the bottom up, the header after them.
    EXPECT_EQ(Journal::Take(), "A.ScreenResize; B.ScreenResize; Bar.ScreenResize");
    EXPECT_EQ(bed.Container("Normal").resizes, 1);
    // The Top layer holds no window here, and its container is resized all the same.
    EXPECT_EQ(bed.Container("Top").resizes, 1);
}

TEST_F(WindowGroupTest, TypedLookups) {
    Windows({{"A", WindowType::Normal}});
    Open("A");
    auto group = WindowManager::GetWindowGroup("Normal");
    EXPECT_EQ(group->GetWindow<FakeWindow>("A"), bed.Window("A"));
    EXPECT_EQ(group->GetTopWindow<FakeWindow>(), bed.Window("A"));
    // A name that is not open gives null whatever type is asked for, while an open window of
    // another type throws, with both types named in the message.
    EXPECT_EQ(group->GetWindow<OtherWindow>("Missing"), nullptr);
    EXPECT_EQ(ThrownMessage([&] { group->GetWindow<OtherWindow>("A"); }), "窗口（A）的类型是FakeWindow，不是OtherWindow");
}

} // namespace
} // namespace zemra::test
