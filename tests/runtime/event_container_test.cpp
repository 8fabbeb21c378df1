/*
 * Exercises a container that keeps one listener list per integer event type, mostly by changing
 * the lists while a send is running. Outside a dispatch, adds and removals take effect at once and
 * a removal fills the gap with the last listener. During a dispatch, adds wait until it ends,
 * while a removed listener is skipped immediately and its slot is cleaned up afterwards. The
 * fixture records call order in calls and maps listener addresses to names, so tests can compare
 * both what ran and what the list holds.
 */
#include "zemra/runtime/event_container.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zemra {
namespace {

struct HitArgs : EventArgs {
    // Counts the offers instead of recycling anything, so a test can tell whether a send gave its
    // arguments back.
    void TryRecycle() override { ++offered; }
    int offered = 0;
};

using Container = EventContainer<HitArgs>;
using Handle = std::shared_ptr<EventListener<HitArgs>>;

// A named functor rather than a lambda, because ToString prints the callable's type name and the
// tests compare that text.
struct OnHit {
    void operator()(HitArgs *) const {}
};

class EventContainerTest : public testing::Test {
protected:
    // The name is captured by value because the parameter is gone by the time the listener runs.
    EventListenerCallback<HitArgs> Record(std::string name) {
        return [this, name](HitArgs *) { calls.push_back(name); };
    }
    // Reads the names in list order and checks on the way that each listener's stored index
    // matches its slot. An unknown type gives an empty result. Listeners must have been registered
    // through Add, since labels.at throws for an address without a name.
    std::vector<std::string> Order(int eventType) const {
        std::vector<std::string> names;
        auto it = container.EventListeners().find(eventType);
        if (it == container.EventListeners().end()) return names;
        for (size_t i = 0; i < it->second->size(); ++i) {
            EXPECT_EQ((*it->second)[i]->EventIndex(), static_cast<int>(i));
            names.push_back(labels.at((*it->second)[i].get()));
        }
        return names;
    }
    Handle Add(int eventType, const std::string &name) {
        auto handle = container.AddListener(eventType, Record(name));
        // Keyed by address: if a later listener gets the same address, its name replaces the old
        // one.
        labels[handle.get()] = name;
        return handle;
    }

    Container container;
    std::vector<std::string> calls;
    std::map<const void *, std::string> labels;
};

TEST_F(EventContainerTest, ImmediateRemovalSwapsInTheLast) {
    auto a = Add(1, "A");
    Add(1, "B");
    Add(1, "C");
    EXPECT_EQ(a->EventIndex(), 0);
    // C moves from slot 2 to slot 0, and its stored index has to follow or a later removal of C
    // would look in the wrong place.
    container.RemoveListener(a);
    EXPECT_EQ(Order(1), (std::vector<std::string>{"C", "B"}));
    EXPECT_TRUE(a->Removed());
    EXPECT_FALSE(a->Recycled()); // released, not pooled
    EXPECT_EQ(a->EventIndex(), 0); // kept: only the pool clears it
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"C", "B"}));
}

TEST_F(EventContainerTest, AnyIntIsAnEventType) {
    const int types[] = {-7, 0, 1023, 1024, 1 << 30};
    std::vector<Handle> handles;
    for (int type : types) handles.push_back(Add(type, std::to_string(type)));
    for (int type : types) container.SendEvent(type);
    EXPECT_EQ(calls, (std::vector<std::string>{"-7", "0", "1023", "1024", "1073741824"}));
    for (auto &handle : handles) container.RemoveListener(handle);
    calls.clear();
    for (int type : types) container.SendEvent(type);
    EXPECT_TRUE(calls.empty());
    Add(1024, "again");
    container.RemoveAllListeners();
    container.SendEvent(1024);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventContainerTest, ArgumentsAreOfferedBackAfterEverySend) {
    HitArgs args;
    HitArgs *seen = nullptr;
    container.AddListener(1, [&](HitArgs *a) { seen = a; });
    container.SendEvent(1, &args);
    container.SendEvent(2, &args); // no listeners of type 2
    container.SendEvent(1);
    // The last send passed no arguments, so the listener received null and overwrote the pointer
    // from the first send.
    EXPECT_EQ(seen, nullptr);
    // One offer comes from the send to type 1 and one from type 2, which had no listeners at all.
    EXPECT_EQ(args.offered, 2);
}

TEST_F(EventContainerTest, AddedDuringADispatchIsCalledFromTheNextOne) {
    Handle added;
    container.AddListener(1, [&](HitArgs *) {
        calls.push_back("first");
        if (added) return;
        added = Add(1, "late");
        // The handle exists already, but -1 marks it as not yet placed in the list; the end of the
        // dispatch gives it slot 1.
        EXPECT_EQ(added->EventIndex(), -1);
    });
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(added->EventIndex(), 1);
    calls.clear();
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
}

TEST_F(EventContainerTest, RemovedDuringADispatchIsNotCalledAndGoesToThePool) {
    Handle later;
    container.AddListener(1, [&](HitArgs *) {
        calls.push_back("first");
        // Only marks the listener while the send is walking the list. The slot goes away when the
        // send ends, which leaves one entry.
        container.RemoveListener(later);
        EXPECT_TRUE(later->Removed());
    });
    later = Add(1, "later");
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(container.EventListeners().at(1)->size(), 1u);
    EXPECT_TRUE(later->Recycled());
}

TEST_F(EventContainerTest, AddedAndRemovedInOneDispatchNeverRuns) {
    Handle temp;
    container.AddListener(1, [&](HitArgs *) {
        // Keeps the second send from registering another temp, so an empty calls list covers both
        // sends.
        if (temp) return;
        temp = container.AddListener(1, Record("temp"));
        container.RemoveListener(temp);
    });
    container.SendEvent(1);
    container.SendEvent(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(temp->EventIndex(), -1);
    EXPECT_TRUE(temp->Recycled());
    EXPECT_EQ(container.EventListeners().at(1)->size(), 1u);
}

TEST_F(EventContainerTest, RemoveAllDuringADispatchLetsItFinish) {
    Handle second;
    container.AddListener(1, [&](HitArgs *) {
        calls.push_back("first");
        container.RemoveAllListeners();
        // Removing everything is put off until the dispatch ends, so "third" still runs. This
        // separate removal takes effect at once and is why "second" does not.
        container.RemoveListener(second);
        // Discarded with the rest when the dispatch ends.
        container.AddListener(1, Record("added after remove-all"));
    });
    second = Add(1, "second");
    Add(1, "third");
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(container.EventListeners().empty());
    calls.clear();
    container.SendEvent(1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventContainerTest, SendingTheSameTypeFromItsOwnDispatchThrows) {
    std::string message;
    int depth = 0;
    container.AddListener(3, [&](HitArgs *) {
        // The first entry raises depth to 1 and goes on; the nested entry raises it to 2 and
        // returns. Without this guard the type-3 sends would recurse without end.
        if (depth++ > 0) return;
        container.SendEvent(4);
        // The type-4 send ended first, which resets the current type: the check no longer sees 3.
        container.SendEvent(3);
    });
    Add(4, "four");
    container.SendEvent(3);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"four"}));
    calls.clear();

    Container plain;
    plain.AddListener(3, [&](HitArgs *) {
        // Caught inside the listener so that the outer dispatch carries on and can show that
        // sending a different type, 4, is still allowed.
        try {
            plain.SendEvent(3);
        } catch (const ZemraException &e) {
            message = e.what();
        }
        plain.SendEvent(4);
    });
    plain.AddListener(4, Record("four"));
    plain.SendEvent(3);
    EXPECT_EQ(message, "不能在事件（3）发送过程中，再次发送此事件（3）");
    EXPECT_EQ(calls, (std::vector<std::string>{"four"}));
}

TEST_F(EventContainerTest, RemovingTwiceThrowsWithTheHandlesText) {
    container.AddListener(2, OnHit());
    auto handle = container.AddListener(2, OnHit());
    EXPECT_EQ(handle->ToString(), "Handler(index: 1): OnHit");
    container.RemoveListener(handle);
    std::string message;
    try {
        container.RemoveListener(handle);
    } catch (const ZemraException &e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Handler(index: 1): OnHit已经被回收"); // the index it had
}

TEST_F(EventContainerTest, StaleAndForeignHandles) {
    auto pooled = Add(1, "pooled");
    container.RemoveAllListeners();
    // Removing all listeners puts them in the pool, unlike a single RemoveListener outside a
    // dispatch, which leaves Recycled false.
    EXPECT_TRUE(pooled->Recycled());
    EXPECT_THROW(container.RemoveListener(pooled), ZemraException);

    Container other;
    auto foreign = other.AddListener(1, Record("foreign"));
    // Both handles have type 1 and index 0, so type and index alone cannot tell them apart; the
    // container has to compare the listener itself.
    auto mine = Add(1, "mine");
    container.RemoveListener(foreign); // not ours: ignored
    container.RemoveListener(nullptr);
    EXPECT_FALSE(foreign->Removed());
    EXPECT_EQ(Order(1), (std::vector<std::string>{"mine"}));
    other.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"foreign"}));
}

TEST_F(EventContainerTest, ThrowingListenerEndsTheDispatchCleanly) {
    Handle added;
    HitArgs args;
    container.AddListener(1, [&](HitArgs *) {
        if (added) return;
        added = Add(1, "added");
        throw ZemraException("boom");
    });
    EXPECT_THROW(container.SendEvent(1, &args), ZemraException);
    // A send that ends by an exception does not offer its arguments back.
    EXPECT_EQ(args.offered, 0);
    // The pending add was applied and the same type can be sent again.
    EXPECT_EQ(added->EventIndex(), 1);
    container.SendEvent(1, &args);
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    EXPECT_EQ(args.offered, 1);
    container.RemoveAllListeners();
    EXPECT_TRUE(container.EventListeners().empty());
}

TEST_F(EventContainerTest, ChurnDuringNestedDispatches) {
    std::vector<Handle> handles;
    container.AddListener(1, [&](HitArgs *) {
        for (auto &handle : handles) container.RemoveListener(handle);
        handles.clear();
        // i % 3 + 2 spreads 40 adds over types 2, 3 and 4: 14 for type 2 and 13 each for types 3
        // and 4. With "kept", type 2 ends up with 15 listeners.
        for (int i = 0; i < 40; ++i) handles.push_back(Add(i % 3 + 2, "new"));
        // Nested: the old listeners are removed already, the new ones not added yet.
        container.SendEvent(2);
    });
    for (int i = 0; i < 10; ++i) handles.push_back(Add(2, "old"));
    Add(2, "kept");
    container.SendEvent(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"kept"}));
    calls.clear();
    EXPECT_EQ(Order(2).size(), 1u + 14u);
    EXPECT_EQ(Order(3).size(), 13u);
    container.SendEvent(2);
    EXPECT_EQ(calls.size(), 15u);
    // Each removal may move another listener to a new slot, so this works only while the stored
    // indexes stay correct through all 40.
    for (auto &handle : handles) container.RemoveListener(handle);
    EXPECT_EQ(Order(2), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(Order(4).size(), 0u);
}

} // namespace
} // namespace zemra
