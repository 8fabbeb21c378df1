/*
 * Follows event arguments through the pools of UIEventHelper. Get hands out an object of the asked
 * class, Recycle marks it and puts it back, and the next Get gives the same object out unmarked.
 * EventManager recycles the argument after a dispatch, so a handler must copy what it needs.
 */
#include "zemra/ui/base/ui_event_args.h"

#include "support/thrown.h"
#include "zemra/runtime/event_manager.h"
#include "zemra/ui/base/window_event_args.h"
#include "support/ui_fakes.h"

#include <gtest/gtest.h>

namespace zemra::test {
namespace {

struct ClickArgs : UIEventArgs {
    int x = 0;
};
// Must never be asked for with Get, since that would create the pool whose absence is tested.
struct NeverPooledArgs : UIEventArgs {};

TEST(UIEventHelperTest, GetAfterRecycleGivesTheSameObject) {
    auto args = UIEventHelper::Get<ClickArgs>();
    auto *raw = args.get();
    UIEventHelper::Recycle(*args);
    EXPECT_TRUE(args->Recycled());
    // Only the address is kept, for the comparison below.
    args.reset();
    auto again = UIEventHelper::Get<ClickArgs>();
    EXPECT_EQ(again.get(), raw);
    EXPECT_FALSE(again->Recycled());
    // Each class has its own pool.
    EXPECT_NE(static_cast<void *>(UIEventHelper::Get<WindowEventArgs>().get()), static_cast<void *>(raw));
}

TEST(UIEventHelperTest, RecycleWithoutAPoolDoesNothing) {
    auto args = std::make_shared<NeverPooledArgs>();
    UIEventHelper::Recycle(*args);
    EXPECT_FALSE(args->Recycled());
    // Not held by a shared pointer: cannot be pooled, and nothing breaks.
    UIEventHelper::Get<ClickArgs>();
    // ClickArgs has a pool after the Get above, so only the missing shared pointer can be the
    // reason here.
    ClickArgs onStack;
    UIEventHelper::Recycle(onStack);
    EXPECT_FALSE(onStack.Recycled());
}

TEST(UIEventHelperTest, RecyclingTwiceThrows) {
    auto args = UIEventHelper::Get<ClickArgs>();
    UIEventHelper::Recycle(*args);
    EXPECT_EQ(ThrownMessage([&] { UIEventHelper::Recycle(*args); }), "对象（ClickArgs）已经被回收了");
}

TEST(UIEventHelperTest, ADispatchGivesTheArgumentBack) {
    EventManager events;
    IEventReceiver receiver;
    auto window = std::make_shared<FakeWindow>();
    window->SetName("A");
    std::string seen;
    events.Add(&receiver, 1, EventAction([&](EventArgs *args) {
                   seen = static_cast<WindowEventArgs *>(args)->Window->Name();
               }));
    auto args = WindowEventArgs::Create(window);
    auto *raw = args.get();
    events.Send(1, args.get());
    EXPECT_EQ(seen, "A");
    EXPECT_TRUE(args->Recycled());
    // Cleared on recycling, so a pooled argument does not keep its window alive.
    EXPECT_EQ(args->Window, nullptr);
    args.reset();
    EXPECT_EQ(WindowEventArgs::Create(window).get(), raw);
}

TEST(UIEventHelperTest, ClearForgetsThePools) {
    auto args = UIEventHelper::Get<ClickArgs>();
    // The pool goes while its object is still out, so the Recycle below finds none and leaves the
    // object unmarked.
    UIEventHelper::Clear();
    UIEventHelper::Recycle(*args);
    EXPECT_FALSE(args->Recycled());
}

} // namespace
} // namespace zemra::test
