/*
 * Tests a manager that can send an event type to all receivers or to a single one. Each
 * registration is reachable both ways, through the shared handler of its type and through the
 * receiver's own handlers, so adds, removals and Clear have to keep the two in step. A running
 * dispatch works with the actions present when it began: later changes affect the next send, even
 * if the manager itself is destroyed meanwhile. Most tests use two named receivers that append to
 * the shared calls list, whose order is then compared.
 */
#include "zemra/runtime/event_manager.h"

#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zemra {
namespace {

// Shared by all tests here because receivers have no link to the fixture; SetUp clears it before
// each test.
std::vector<std::string> calls;

struct Receiver : IEventReceiver {
    explicit Receiver(std::string name) : name(std::move(name)) {}
    void OnA(EventArgs *) { calls.push_back(name + ".A"); }
    void OnB(EventArgs *) { calls.push_back(name + ".B"); }
    // Builds a new action on each call. Removal still works with such a copy because bound actions
    // compare by receiver and method, not by identity.
    EventAction A() { return EventAction::Bind(this, &Receiver::OnA); }
    EventAction B() { return EventAction::Bind(this, &Receiver::OnB); }
    std::string name;
};

// Counts how often the dispatcher offers it back.
struct CountedArgs : EventArgs {
    void TryRecycle() override { ++offered; }
    int offered = 0;
};

class EventManagerTest : public testing::Test {
protected:
    void SetUp() override { calls.clear(); }
    EventManager manager;
    Receiver r1{"r1"}, r2{"r2"};
};

TEST_F(EventManagerTest, OneActionPerReceiverAndTypeUnlessAskedOtherwise) {
    manager.Add(&r1, 1, r1.A());
    // Ignored although the method differs: by default a receiver that already has an action for a
    // type gets no second one.
    manager.Add(&r1, 1, r1.B());
    manager.Send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.A"}));
    calls.clear();
    // Passing false turns that check off, so even the same action may be registered twice and is
    // then called twice.
    manager.Add(&r2, 1, r2.A(), false);
    manager.Add(&r2, 1, r2.A(), false);
    manager.Send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.A", "r2.A", "r2.A"}));
}

TEST_F(EventManagerTest, AnyIntIsAnEventType) {
    const int types[] = {-7, 0, 1023, 1024, 1 << 30};
    for (int type : types)
        manager.Add(&r1, type, EventAction([&, type](EventArgs *) { calls.push_back(std::to_string(type)); }));
    for (int type : types) manager.Send(type);
    manager.Send(5);
    EXPECT_EQ(calls, (std::vector<std::string>{"-7", "0", "1023", "1024", "1073741824"}));
    manager.Clear();
    calls.clear();
    for (int type : types) manager.Send(type);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, SendToOneReceiverCallsOnlyItsActions) {
    manager.Add(&r1, 1, r1.A());
    manager.Add(&r2, 1, r2.A());
    manager.Add(&r2, 2, r2.B());
    manager.Send(&r2, 1);
    manager.Send(&r2, 3);
    // A null receiver, a receiver without registrations and a type the receiver does not listen to
    // are all silently skipped.
    manager.Send(nullptr, 1);
    Receiver stranger{"x"};
    manager.Send(&stranger, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r2.A"}));
}

TEST_F(EventManagerTest, ArgumentsReachActionsAndAreOfferedBackOnlyWhenAHandlerExists) {
    int seen = 0;
    // The cast is unchecked, so the sender must pass an IntEventArgs for this type.
    manager.Add(&r1, 1, EventAction([&](EventArgs *args) { seen = static_cast<IntEventArgs *>(args)->Value(); }));
    IntEventArgs value(42);
    manager.Send(1, &value);
    EXPECT_EQ(seen, 42);

    CountedArgs args;
    manager.Send(9, &args);
    // With no handler for type 9 the arguments are not offered back, so whoever sent them still
    // has to deal with them.
    EXPECT_EQ(args.offered, 0);
    manager.Send(&r1, 9, &args);
    EXPECT_EQ(args.offered, 0);
    manager.Add(&r2, 2, r2.A());
    manager.Remove(&r2, 2, r2.A());
    manager.Send(2, &args); // the handler of type 2 is empty but still there
    EXPECT_EQ(args.offered, 1);
    manager.Send(&r2, 2, &args);
    EXPECT_EQ(args.offered, 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventManagerTest, RemovingAReceiverKeepsTheOthers) {
    manager.Add(&r1, 1, r1.A());
    manager.Add(&r1, 2, r1.B());
    manager.Add(&r2, 1, r2.A());
    manager.Remove(&r1);
    manager.Remove(&r1); // unknown now: ignored
    manager.Send(1);
    manager.Send(2);
    manager.Send(&r1, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r2.A"}));
    // The shared handlers stay, even when empty.
    EXPECT_EQ(manager.EventHandlers().count(2), 1u);
    EXPECT_FALSE(manager.EventHandlers().at(2)->HasAction());
}

TEST_F(EventManagerTest, RemovingATypeOrAnAction) {
    manager.Add(&r1, 1, r1.A());
    manager.Add(&r1, 2, r1.B());
    manager.Remove(&r1, 1);
    manager.Remove(&r1, 7);
    // r2 has no registration at all and r1 has none for type 7; neither call may disturb the
    // type-2 action that remains.
    manager.Remove(&r2, 1);
    manager.Send(1);
    manager.Send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.B"}));
    calls.clear();
    // An emptied receiver handler stays, so a later Add registers again.
    manager.Remove(&r1, 2, r1.B());
    manager.Send(2);
    manager.Add(&r1, 2, r1.A());
    manager.Send(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.A"}));
}

TEST_F(EventManagerTest, RemovingAnotherReceiversActionChangesNothing) {
    manager.Add(&r2, 1, r2.A());
    manager.Add(&r1, 1, r1.B());
    // The action belongs to r2 but is removed under r1. Neither the shared handler nor r2's own
    // may lose it, which the two sends below check separately.
    manager.Remove(&r1, 1, r2.A());
    manager.Send(1);
    manager.Send(&r2, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r2.A", "r1.B", "r2.A"}));
}

TEST_F(EventManagerTest, ClearForgetsEveryReceiver) {
    manager.Add(&r1, 1, r1.A());
    manager.Add(&r2, 2, r2.A());
    manager.Clear();
    manager.Send(1);
    manager.Send(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(manager.EventHandlers().empty());
    manager.Add(&r1, 1, r1.B());
    manager.Send(1);
    // Sending to r1 directly shows that Clear also dropped the receiver's own handlers: the old
    // r1.A does not come back.
    manager.Send(&r1, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.B", "r1.B"}));
}

TEST_F(EventManagerTest, ChangesDuringADispatchWaitForTheNextOne) {
    Receiver r3{"r3"};
    // r1 removes r2's later action and adds r3's.
    manager.Add(&r1, 1, EventAction([&](EventArgs *) {
        calls.push_back("r1");
        // r2.A still runs in this send, since its actions were fixed at the start. EventContainer
        // differs here: there a removed listener is skipped at once.
        manager.Remove(&r2, 1, r2.A());
        manager.Add(&r3, 1, r3.A());
    }));
    manager.Add(&r2, 1, r2.A());
    manager.Send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1", "r2.A"}));
    calls.clear();
    manager.Send(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1", "r3.A"}));
}

TEST_F(EventManagerTest, NestedSendRunsCompletelyFirst) {
    manager.Add(&r1, 1, EventAction([&](EventArgs *) {
        calls.push_back("outer 1");
        manager.Send(2);
        manager.Send(1 + 100);
    }));
    manager.Add(&r2, 1, r2.A());
    manager.Add(&r1, 2, r1.B());
    manager.Add(&r2, 2, r2.B());
    manager.Add(&r2, 101, EventAction([&](EventArgs *) { calls.push_back("r2.101"); }));
    manager.Send(1);
    // Both nested sends finish inside r1's action, so r2.A, which is next in line for type 1,
    // comes last.
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 1", "r1.B", "r2.B", "r2.101", "r2.A"}));
}

TEST_F(EventManagerTest, ReceiverRemovedAndReaddedDuringItsOwnDispatch) {
    std::vector<Receiver> others;
    // Filled completely before any receiver is registered. The actions hold receiver addresses,
    // and growing the vector later would move the receivers.
    for (int i = 0; i < 20; ++i) others.emplace_back("o" + std::to_string(i));
    int runs = 0;
    manager.Add(&r1, 1, EventAction([&](EventArgs *) {
        ++runs;
        manager.Remove(&r1);
        manager.Clear();
        // Enough registrations to reuse the recycled handlers and grow their storage.
        for (auto &other : others) manager.Add(&other, 1, other.A());
        // Allowed despite the one-action rule, because r1's earlier registrations are gone by now.
        // It first runs in the next send.
        manager.Add(&r1, 1, r1.B());
    }));
    manager.Add(&r1, 1, r1.A(), false);
    manager.Send(&r1, 1);
    EXPECT_EQ(runs, 1);
    // r1.A was registered when the send began and still runs, although its handler was removed,
    // cleared and possibly reused in the meantime.
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.A"}));
    calls.clear();
    manager.Send(&r1, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"r1.B"}));
    calls.clear();
    manager.Send(1);
    // The 20 other receivers plus r1, each with one action.
    EXPECT_EQ(calls.size(), 21u);
}

TEST_F(EventManagerTest, ManagerDestroyedDuringItsOwnDispatch) {
    auto owned = std::make_unique<EventManager>();
    // Destroys the manager from inside its own Send. The rest of the dispatch, r2.A and the offer
    // of the arguments, must therefore not touch the manager's members.
    owned->Add(&r1, 1, EventAction([&](EventArgs *) { owned.reset(); }));
    owned->Add(&r2, 1, r2.A());
    CountedArgs args;
    owned->Send(1, &args);
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"r2.A"}));
    EXPECT_EQ(args.offered, 1);
}

TEST_F(EventManagerTest, ThrowingActionEndsTheDispatchOnly) {
    manager.Add(&r1, 1, EventAction([](EventArgs *) { throw ZemraException("boom"); }));
    manager.Add(&r2, 1, r2.A());
    CountedArgs args;
    EXPECT_THROW(manager.Send(1, &args), ZemraException);
    // The exception leaves Send at once, so r2's later action is not reached in this round.
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(args.offered, 0);
    // Still consistent: removal and later sends work as before.
    manager.Remove(&r1);
    manager.Send(1, &args);
    EXPECT_EQ(calls, (std::vector<std::string>{"r2.A"}));
    EXPECT_EQ(args.offered, 1);
}

TEST_F(EventManagerTest, RefusesANullReceiverOrAnEmptyAction) {
    EXPECT_THROW(manager.Add(nullptr, 1, r1.A()), ZemraException);
    EXPECT_THROW(manager.Add(&r1, 1, EventAction()), ZemraException);
    // Both refusals come before a handler for type 1 is created, so a failed Add leaves no trace.
    EXPECT_TRUE(manager.EventHandlers().empty());
}

TEST(EventHandlerTest, PooledHandlersComeBackEmpty) {
    auto handler = EventManager::EventHandler::Create();
    Receiver r{"r"};
    handler->AddAction(r.A());
    handler->AddAction(r.A());
    EXPECT_TRUE(handler->RemoveAction(r.A()));
    EXPECT_FALSE(handler->RemoveAction(r.B()));
    // The handler itself accepts duplicates, and RemoveAction takes out one copy per call.
    EXPECT_EQ(handler->Actions().size(), 1u);
    auto *raw = handler.get();
    handler->Recycle();
    EXPECT_TRUE(raw->Recycled());
    raw->Invoke(nullptr); // a recycled handler calls nothing
    // Recycle alone does not free the object for reuse in this sequence; giving up the last
    // pointer comes before the next Create, which then returns the same address.
    handler.reset();
    auto again = EventManager::EventHandler::Create();
    EXPECT_EQ(again.get(), raw);
    EXPECT_FALSE(again->Recycled());
    EXPECT_FALSE(again->HasAction());
}

} // namespace
} // namespace zemra
