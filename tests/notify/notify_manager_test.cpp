/*
 * Checks how NotifyManager carries a change from a condition to the nodes bound to it. `Set` and
 * `TryNotify` only mark a condition; `NotifyManager::Update` then evaluates the marked ones, works
 * up through their parents and tells the nodes, and RecordingNode lists what it was told in
 * `told`. The manager is used through static functions, so the conditions, links and nodes of a
 * test meet in one shared state. Other tests cover removal, calls made from inside a notify,
 * exceptions, destroyed nodes and cycles.
 */
#include "zemra/notify/notify_manager.h"

#include "notify_test_conditions.h"
#include "support/recording_logger.h"
#include "support/thrown.h"
#include "zemra/notify/notify_parent_condition.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::FlagCondition;
using test::RecordingNode;
using test::Register;
using test::ThrownMessage;

// The same text is expected whether a condition is added, removed or marked during an update.
constexpr const char *kGuard = "请不要在NotifyManager更新过程中添加要更新的通知条件";

// One Update must be enough for both levels: only the leaf is marked, and its parent has to be
// evaluated in the same call.
TEST(NotifyManagerTest, LeafTurningTrueLightsItsAnyParentInTheSameUpdate) {
    auto leaf = Register<FlagCondition>(1);
    auto parent = Register<NotifyParentCondition>(10);
    parent->AddCondition(leaf.get());
    RecordingNode node;
    NotifyManager::AddNotifyNode(&node, 10);

    leaf->Set(true);
    NotifyManager::Update();
    EXPECT_TRUE(parent->CanNotify());
    EXPECT_EQ(node.told, std::vector<bool>{true});

    leaf->Set(false);
    NotifyManager::Update();
    EXPECT_EQ(node.told, (std::vector<bool>{true, false}));
}

// Both parents use All, so top can end up true only if it is evaluated again after mid has turned
// true.
TEST(NotifyManagerTest, ChangesSettleBottomUpAcrossLevelsAndOnlyTheChangedPathIsEvaluated) {
    // leafA -> mid -> top, and leafB -> top directly: in the first pass top is queued by leafB
    // before mid has its new value; mid queues it again, so it ends on mid's value.
    auto leafA = Register<FlagCondition>(1);
    auto leafB = Register<FlagCondition>(2);
    auto other = Register<FlagCondition>(3);
    auto mid = Register<NotifyParentCondition>(10, NotifyCompoundMode::All);
    auto top = Register<NotifyParentCondition>(20, NotifyCompoundMode::All);
    mid->AddCondition(leafA.get());
    top->AddCondition(leafB.get());
    top->AddCondition(mid.get());
    leafB->value = true;

    leafA->Set(true);
    leafB->TryNotify();
    NotifyManager::Update();
    EXPECT_TRUE(mid->CanNotify());
    EXPECT_TRUE(top->CanNotify());
    EXPECT_EQ(other->evaluations, 0);
    EXPECT_EQ(leafA->evaluations, 1);
}

TEST(NotifyManagerTest, MarkedParentIsEvaluatedAfterItsMarkedChild) {
    auto leaf = Register<FlagCondition>(1);
    auto parent = Register<NotifyParentCondition>(10);
    parent->AddCondition(leaf.get());
    RecordingNode node;
    NotifyManager::AddNotifyNode(&node, 10);
    parent->TryNotify(); // marked before the child: still evaluated with the child's new value
    leaf->Set(true);
    NotifyManager::Update();
    // Exactly one entry is allowed: a false told to the node before the leaf's new value arrived
    // would fail here.
    EXPECT_EQ(node.told, std::vector<bool>{true});
}

TEST(NotifyManagerTest, RegisteringATypeTwiceWarnsAndKeepsTheFirst) {
    auto logger = std::make_shared<test::RecordingLogger>();
    Logger::SetLogger(logger);
    auto first = Register<FlagCondition>(7);
    auto second = Register<FlagCondition>(7);
    EXPECT_EQ(NotifyManager::GetCondition(7), first);
    EXPECT_EQ(logger->lines, std::vector<std::string>{"warn:通知条件（7）已经被注册"});
    // Id is the number the manager hands out, not the type; -1 shows that the manager did not take
    // this condition.
    EXPECT_EQ(second->Id(), -1);
}

TEST(NotifyManagerTest, GetConditionOfAClassIsNullForAnotherClassOrAnAbsentType) {
    Register<NotifyParentCondition>(1);
    Register<NotifyParentConditionCount>(2);
    EXPECT_EQ(NotifyManager::GetCondition<NotifyParentConditionCount>(1), nullptr);
    EXPECT_NE(NotifyManager::GetCondition<NotifyParentConditionCount>(2), nullptr);
    // A lookup by the base class accepts the counting condition, while the reverse lookup above
    // gives null.
    EXPECT_NE(NotifyManager::GetCondition<NotifyParentCondition>(2), nullptr);
    EXPECT_EQ(NotifyManager::GetCondition<NotifyParentCondition>(3), nullptr);
    EXPECT_EQ(NotifyManager::GetCondition(3), nullptr);
}

// Removal works in two stages: nodes are destroyed and links cut inside RemoveCondition, while the
// parent gets its new value only in the next Update. b's flag starts false, so the true in
// `onBoth.told` comes from a alone.
TEST(NotifyManagerTest, RemovingAConditionFreesItsIdDestroysItsNodesAndUpdatesItsParents) {
    auto a = Register<FlagCondition>(1, true);
    auto b = Register<FlagCondition>(2);
    auto parent = Register<NotifyParentCondition>(10);
    parent->AddCondition(a.get());
    parent->AddCondition(b.get());
    NotifyManager::RefreshAllConditions();
    ASSERT_TRUE(parent->CanNotify());
    RecordingNode onA, onParent, onBoth;
    NotifyManager::AddNotifyNode(&onA, 1);
    NotifyManager::AddNotifyNode(&onParent, 10);
    NotifyManager::AddNotifyNode(&onBoth, 2);
    NotifyManager::AddNotifyNode(&onBoth, 1);
    // A newly bound node would otherwise wait for the next change; this call tells it the current
    // state at once.
    NotifyManager::UpdateNotifyNode(&onA);
    NotifyManager::UpdateNotifyNode(&onParent);
    NotifyManager::UpdateNotifyNode(&onBoth);
    ASSERT_EQ(onA.told, std::vector<bool>{true});
    ASSERT_EQ(a->Id(), 0);

    NotifyManager::RemoveCondition(1);
    EXPECT_EQ(NotifyManager::GetCondition(1), nullptr);
    EXPECT_TRUE(onA.IsDestroyed());
    EXPECT_FALSE(onA.Active());
    EXPECT_EQ(onA.destroyed, 1);
    EXPECT_TRUE(onBoth.IsDestroyed());
    EXPECT_EQ(parent->Children(), std::vector<INotifyCondition *>{b.get()});
    EXPECT_TRUE(a->Parents().empty());

    NotifyManager::Update(); // the parent was marked: it turns false with only b
    EXPECT_FALSE(parent->CanNotify());
    EXPECT_EQ(onParent.told, (std::vector<bool>{true, false}));
    EXPECT_EQ(onA.told, std::vector<bool>{true}); // destroyed nodes keep their last state

    b->Set(true); // onBoth was unbound from b as well: never told again
    NotifyManager::Update();
    EXPECT_EQ(onBoth.told, std::vector<bool>{true});

    auto next = Register<FlagCondition>(3);
    // a held Id 0, so its removal frees that number for the next condition registered.
    EXPECT_EQ(next->Id(), 0);
}

// The test still holds the removed parent, so both ends of the link can be checked. The leaf stays
// registered and must be evaluated without reaching for the parent it lost.
TEST(NotifyManagerTest, RemovedParentUnlinksItsChildren) {
    auto leaf = Register<FlagCondition>(1);
    auto parent = Register<NotifyParentCondition>(10);
    parent->AddCondition(leaf.get());
    NotifyManager::RemoveCondition(10);
    EXPECT_TRUE(leaf->Parents().empty());
    EXPECT_TRUE(parent->Children().empty());
    leaf->Set(true);
    NotifyManager::Update();
    EXPECT_EQ(leaf->evaluations, 1);
}

// Three updates give three entries. In the second, a turns false and b turns true together: the
// node is told once, and told true because b holds. It is told false only when both are false.
TEST(NotifyManagerTest, NodeBoundToTwoConditionsShowsWhileEitherIsTrue) {
    auto a = Register<FlagCondition>(1);
    auto b = Register<FlagCondition>(2);
    RecordingNode node;
    NotifyManager::AddNotifyNode(&node, 1);
    NotifyManager::AddNotifyNode(&node, 2);
    a->Set(true);
    NotifyManager::Update();
    b->Set(true);
    a->Set(false);
    NotifyManager::Update();
    b->Set(false);
    NotifyManager::Update();
    EXPECT_EQ(node.told, (std::vector<bool>{true, true, false}));
}

// Each exception is caught inside the callback, so none passes through Update, and the messages
// are compared afterwards. The last check makes the same marking call outside an update, where it
// is accepted.
TEST(NotifyManagerTest, ChangingConditionsFromInsideANotifyThrowsTheGuardMessage) {
    auto a = Register<FlagCondition>(1);
    RecordingNode node;
    NotifyManager::AddNotifyNode(&node, 1);
    std::string fromAddUpdate, fromAdd, fromRemove;
    node.onNotify = [&] {
        fromAddUpdate = ThrownMessage([] { NotifyManager::AddUpdateCondition(1); });
        fromAdd = ThrownMessage([] { NotifyManager::AddCondition(std::make_shared<FlagCondition>(2)); });
        fromRemove = ThrownMessage([] { NotifyManager::RemoveCondition(1); });
    };
    a->Set(true);
    NotifyManager::Update();
    EXPECT_EQ(fromAddUpdate, kGuard);
    EXPECT_EQ(fromAdd, kGuard);
    EXPECT_EQ(fromRemove, kGuard);
    EXPECT_EQ(ThrownMessage([] { NotifyManager::AddUpdateCondition(1); }), "(nothing thrown)");
}

TEST(NotifyManagerTest, ANotifyThatThrowsDoesNotLeaveTheManagerUpdating) {
    auto a = Register<FlagCondition>(1);
    RecordingNode node;
    NotifyManager::AddNotifyNode(&node, 1);
    node.onNotify = [] { throw std::runtime_error("game fault"); };
    a->Set(true);
    EXPECT_THROW(NotifyManager::Update(), std::runtime_error);
    // Set marks the condition, which the guard would refuse if the manager still counted itself as
    // updating after the exception.
    EXPECT_EQ(ThrownMessage([&] { a->Set(false); }), "(nothing thrown)");
}

// Looking up an unknown type gives null, but binding a node to one is an error whose message names
// the type.
TEST(NotifyManagerTest, BindingToAnUnregisteredTypeThrows) {
    RecordingNode node;
    EXPECT_EQ(ThrownMessage([&] { NotifyManager::AddNotifyNode(&node, 42); }),
              "不存在通知条件：42，请使用NotifyManager.AddCondition(condition, conditionType)");
}

TEST(NotifyManagerTest, UpdateWithoutBoundNodesEvaluatesAndTellsNobody) {
    auto a = Register<FlagCondition>(1);
    a->Set(true);
    NotifyManager::Update();
    EXPECT_TRUE(a->CanNotify());
    EXPECT_EQ(a->evaluations, 1);
    NotifyManager::Update(); // nothing marked: nothing evaluated
    EXPECT_EQ(a->evaluations, 1);
}

TEST(NotifyManagerTest, NewlyBoundNodeWaitsForAChangeOrIsToldAtOnce) {
    auto a = Register<FlagCondition>(1, true);
    NotifyManager::RefreshAllConditions();
    RecordingNode waiting, toldNow;
    NotifyManager::AddNotifyNode(&waiting, 1);
    NotifyManager::AddNotifyNode(&toldNow, 1);
    NotifyManager::UpdateNotifyNode(&toldNow);
    EXPECT_EQ(toldNow.told, std::vector<bool>{true});
    NotifyManager::Update(); // nothing marked: the pending node waits
    EXPECT_TRUE(waiting.told.empty());
    // The value is still true; marking the condition is enough for both nodes to be told, toldNow
    // for the second time.
    a->TryNotify();
    NotifyManager::Update();
    EXPECT_EQ(waiting.told, std::vector<bool>{true});
    EXPECT_EQ(toldNow.told, (std::vector<bool>{true, true}));
}

TEST(NotifyManagerTest, InactiveAndDestroyedNodesAreNotTold) {
    auto a = Register<FlagCondition>(1);
    RecordingNode inactive, destroyed;
    NotifyManager::AddNotifyNode(&inactive, 1);
    NotifyManager::AddNotifyNode(&destroyed, 1);
    inactive.SetActive(false);
    destroyed.Destroy();
    destroyed.Destroy();
    a->Set(true);
    NotifyManager::Update();
    EXPECT_TRUE(inactive.told.empty());
    EXPECT_TRUE(destroyed.told.empty());
    EXPECT_EQ(destroyed.destroyed, 1);
}

// Holding the nodes by unique_ptr lets a callback really delete the other node while the manager
// is still telling the nodes of this condition.
TEST(NotifyManagerTest, NodesMayDestroyOtherNodesWhileBeingTold) {
    auto a = Register<FlagCondition>(1);
    auto first = std::make_unique<RecordingNode>();
    auto second = std::make_unique<RecordingNode>();
    NotifyManager::AddNotifyNode(first.get(), 1);
    NotifyManager::AddNotifyNode(second.get(), 1);
    // Whichever is told first deletes the other; the other must then not be told.
    first->onNotify = [&] { second.reset(); };
    second->onNotify = [&] { first.reset(); };
    a->Set(true);
    NotifyManager::Update();
    // Exactly one node must be gone: if neither had been told, both would remain.
    EXPECT_TRUE((first == nullptr) != (second == nullptr));
}

// The loop is between 1 and 2. Condition 4 only sits above it but is listed too, while leaf 3
// below is not, so a reported condition need not be part of the loop itself.
TEST(NotifyManagerTest, CyclesAreReportedByName) {
    auto a = Register<NotifyParentCondition>(1);
    auto b = Register<NotifyParentCondition>(2);
    auto leaf = Register<FlagCondition>(3);
    auto above = Register<NotifyParentCondition>(4);
    EXPECT_EQ(ThrownMessage([] { NotifyManager::CheckCyclic(); }), "(nothing thrown)");
    a->AddCondition(b.get());
    b->AddCondition(a.get());
    a->AddCondition(leaf.get());
    above->AddCondition(a.get());
    std::unordered_map<int32_t, std::string> names{{1, "A"}, {2, "B"}};
    // Type 4 has no entry in the map, so its place in the list stays empty.
    EXPECT_EQ(ThrownMessage([&] { NotifyManager::CheckCyclic(&names); }), "条件（B, , A）存在环");
    EXPECT_EQ(ThrownMessage([] { NotifyManager::CheckCyclic(); }), "条件（2, 4, 1）存在环");
}

// The leaf is reached twice, through left and through right. That is no cycle, and top, which
// needs both, turns true in one update.
TEST(NotifyManagerTest, AcyclicDiamondPassesTheCycleCheck) {
    auto leaf = Register<FlagCondition>(1);
    auto left = Register<NotifyParentCondition>(2);
    auto right = Register<NotifyParentCondition>(3);
    auto top = Register<NotifyParentCondition>(4, NotifyCompoundMode::All);
    left->AddCondition(leaf.get());
    right->AddCondition(leaf.get());
    top->AddCondition(left.get());
    top->AddCondition(right.get());
    EXPECT_EQ(ThrownMessage([] { NotifyManager::CheckCyclic(); }), "(nothing thrown)");
    leaf->Set(true);
    NotifyManager::Update();
    EXPECT_TRUE(top->CanNotify());
}

} // namespace
} // namespace zemra
