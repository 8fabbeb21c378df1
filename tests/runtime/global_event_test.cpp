/*
 * Tests a static registry that maps string keys to lists of callbacks taking two std::any
 * arguments. While a list is being sent, removals only cancel entries, so slots do not shift under
 * the loop; cancelled entries are purged when the send ends, normally or by an exception.
 * Callbacks added during a send wait for the next one. The last test drives the callback list
 * directly to check slot order and flags.
 */
#include "zemra/runtime/global_event.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zemra {
namespace {

std::vector<std::string> calls;

struct Listener {
    explicit Listener(std::string name) : name(std::move(name)) {}
    void On(const std::any &, const std::any &) { calls.push_back(name); }
    // A new callback object each time; RemoveEvent still finds the earlier registration because
    // bound callbacks compare by object and method.
    GlobalEventCallback Callback() { return GlobalEventCallback::Bind(this, &Listener::On); }
    std::string name;
};

class GlobalEventTest : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    Listener a{"A"}, b{"B"}, c{"C"};
};

TEST_F(GlobalEventTest, CallbacksGetBothArguments) {
    std::string seen;
    GlobalEvent::AddEvent("net", GlobalEventCallback([&](const std::any &arg1, const std::any &arg2) {
                              seen = std::to_string(std::any_cast<int>(arg1)) + std::any_cast<std::string>(arg2);
                          }));
    // std::any_cast needs the exact stored type, hence the explicit std::string; a bare literal
    // would be held as a const char pointer.
    GlobalEvent::SendEvent("net", 3, std::string("x"));
    EXPECT_EQ(seen, "3x");
    bool empty = false;
    GlobalEvent::AddEvent("bare", GlobalEventCallback([&](const std::any &arg1, const std::any &arg2) {
                              empty = !arg1.has_value() && !arg2.has_value();
                          }));
    // Omitted arguments reach the callback as empty std::any values, so a callback should test
    // has_value before casting.
    GlobalEvent::SendEvent("bare");
    EXPECT_TRUE(empty);
    GlobalEvent::SendEvent("unknown");
}

TEST_F(GlobalEventTest, EveryRegistrationIsCalledAndOnceOnlyOnce) {
    GlobalEvent::AddEvent("k", a.Callback());
    GlobalEvent::AddEvent("k", a.Callback());
    GlobalEvent::AddOnceEvent("k", b.Callback());
    GlobalEvent::SendEvent("k");
    GlobalEvent::SendEvent("k");
    // The first send gives A, A, B and the second A, A: a repeated callback keeps both entries,
    // and B is gone after one call.
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "A", "B", "A", "A"}));
}

TEST_F(GlobalEventTest, OnceOnlyCallbackIsRemovedEvenWhenItThrows) {
    GlobalEvent::AddOnceEvent(
        "k", GlobalEventCallback([](const std::any &, const std::any &) { throw ZemraException("x"); }));
    GlobalEvent::AddEvent("k", a.Callback());
    EXPECT_THROW(GlobalEvent::SendEvent("k"), ZemraException);
    EXPECT_TRUE(calls.empty());
    // The throw ended the send like a normal end: nothing is left invoking or cancelled.
    const auto *list = GlobalEvent::Find("k");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsInvoking);
    // The once-only entry was removed in spite of its exception, which leaves just A's entry.
    EXPECT_EQ(list->CallbackInfos.size(), 1u);
    GlobalEvent::RemoveEvent("k", a.Callback());
    // RemoveEvent keeps the emptied list under its key, while RemoveAll outside a send drops the
    // key, so Find then returns null.
    EXPECT_TRUE(GlobalEvent::Find("k")->CallbackInfos.empty());
    GlobalEvent::SendEvent("k");
    EXPECT_TRUE(calls.empty());
}

TEST_F(GlobalEventTest, RemovalOutsideASendSwapsInTheLast) {
    GlobalEvent::AddEvent("k", a.Callback());
    GlobalEvent::AddEvent("k", b.Callback());
    GlobalEvent::AddEvent("k", c.Callback());
    GlobalEvent::RemoveEvent("k", a.Callback());
    GlobalEvent::RemoveEvent("k", a.Callback());
    GlobalEvent::RemoveEvent("other", b.Callback());
    GlobalEvent::SendEvent("k");
    // Removing A moved C from slot 2 to slot 0. The repeated removal and the one for an unknown
    // key changed nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B"}));
}

TEST_F(GlobalEventTest, RemovedDuringASendIsNotCalledLaterInIt) {
    GlobalEvent::AddEvent("k", GlobalEventCallback([&](const std::any &, const std::any &) {
                              calls.push_back("first");
                              GlobalEvent::RemoveEvent("k", c.Callback());
                          }));
    GlobalEvent::AddEvent("k", b.Callback());
    GlobalEvent::AddEvent("k", c.Callback());
    GlobalEvent::SendEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "B"}));
    EXPECT_EQ(GlobalEvent::Find("k")->CallbackInfos.size(), 2u);
}

TEST_F(GlobalEventTest, RemoveAllDuringASendStopsTheRestAndEmptiesTheList) {
    GlobalEvent::AddEvent("k", GlobalEventCallback([&](const std::any &, const std::any &) {
                              calls.push_back("first");
                              // Cancels the entries but cannot drop the list, because the send is
                              // still walking it. The callback added next goes into that same list
                              // and survives the purge.
                              GlobalEvent::RemoveAll("k");
                              GlobalEvent::AddEvent("k", c.Callback()); // added during the send: not called by it
                          }));
    GlobalEvent::AddEvent("k", b.Callback());
    GlobalEvent::SendEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    const auto *list = GlobalEvent::Find("k");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->CallbackInfos.size(), 1u);
    EXPECT_FALSE(list->ContainCanceled);
    calls.clear();
    GlobalEvent::SendEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"C"}));
    GlobalEvent::RemoveAll("k");
    EXPECT_EQ(GlobalEvent::Find("k"), nullptr);
}

TEST_F(GlobalEventTest, NestedSendOnTheSameKey) {
    int depth = 0;
    GlobalEvent::AddEvent("k", GlobalEventCallback([&](const std::any &, const std::any &) {
                              calls.push_back("outer");
                              // Limits the nesting to one level; the inner call of this callback
                              // only records "outer".
                              if (depth++ == 0) {
                                  GlobalEvent::AddEvent("k", c.Callback());
                                  GlobalEvent::SendEvent("k"); // visits the slot added just now
                                  // Only cancels b, since the outer send is still running. If c
                                  // were swapped into b's slot at once, the outer send would reach
                                  // it there and call C again.
                                  GlobalEvent::RemoveEvent("k", b.Callback());
                              }
                          }));
    GlobalEvent::AddEvent("k", b.Callback());
    GlobalEvent::SendEvent("k");
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "outer", "B", "C"}));
    EXPECT_FALSE(GlobalEvent::Find("k")->IsInvoking);
    EXPECT_EQ(GlobalEvent::Find("k")->CallbackInfos.size(), 2u);
}

TEST_F(GlobalEventTest, CallbackRemovingItselfKeepsRunning) {
    std::string after;
    GlobalEventCallback self;
    self = GlobalEventCallback([&](const std::any &, const std::any &) {
        // Drops the entry of the callback that is running right now. The lines after it still use
        // captured references, so the send must keep the callable alive until it returns.
        GlobalEvent::RemoveAll("k");
        GlobalEvent::AddEvent("k", a.Callback()); // may reuse the recycled info
        after = "still running";
    });
    GlobalEvent::AddEvent("k", self);
    GlobalEvent::SendEvent("k");
    EXPECT_EQ(after, "still running");
}

TEST_F(GlobalEventTest, EmptyCallbackIsRefused) {
    EXPECT_THROW(GlobalEvent::AddEvent("k", GlobalEventCallback()), ZemraException);
    // The empty callback is rejected before a list is created for the key.
    EXPECT_EQ(GlobalEvent::Find("k"), nullptr);
}

TEST(CallbackListTest, PurgeAndRemoveByCallback) {
    Listener a{"A"}, b{"B"}, c{"C"};
    GlobalEvent::CallbackList list;
    auto add = [&](Listener &l) {
        auto info = GlobalEvent::CallbackInfo::Create();
        info->Set(l.Callback(), false);
        list.Add(info);
    };
    add(a), add(b), add(b), add(c);
    list.Cancel(1);
    // An index past the end is ignored; only slot 1, the first of the two b entries, is cancelled.
    list.Cancel(9);
    EXPECT_TRUE(list.ContainCanceled);
    list.PurgeCanceled();
    EXPECT_FALSE(list.ContainCanceled);
    // [A, empty, B, C] becomes [A, C, B].
    ASSERT_EQ(list.CallbackInfos.size(), 3u);
    EXPECT_EQ(*list.CallbackInfos[1]->Callback, c.Callback());
    EXPECT_EQ(*list.CallbackInfos[2]->Callback, b.Callback());
    add(b);
    // The list is now A, C, B, B and both copies of b go. Removing one can swap the other into the
    // same slot, so a single forward pass must look at that slot again.
    list.RemoveByCallback(b.Callback());
    ASSERT_EQ(list.CallbackInfos.size(), 2u);
    list.Remove(5);
    // C, the last item, moves into slot 0.
    list.Remove(0);
    ASSERT_EQ(list.CallbackInfos.size(), 1u);
    EXPECT_EQ(*list.CallbackInfos[0]->Callback, c.Callback());
    list.IsInvoking = true;
    // Clear resets the flags as well as the entries, so a list reused later does not appear to be
    // in the middle of a send.
    list.Clear();
    EXPECT_TRUE(list.CallbackInfos.empty());
    EXPECT_FALSE(list.IsInvoking);
    EXPECT_FALSE(list.ContainCanceled);
}

} // namespace
} // namespace zemra
