/*
 * Checks how parent conditions combine the results of their children, and how the links between
 * them are undone. Leaves are registered, attached to a parent by raw pointer, then evaluated
 * through NotifyManager, which carries their results up to the parent. The last test uses no
 * manager, so object lifetime alone decides when a link disappears.
 */
#include "zemra/notify/notify_parent_condition.h"

#include "notify_test_conditions.h"
#include "zemra/base/reset_registry.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::FlagCondition;
using test::Register;

TEST(NotifyParentConditionTest, ParentsCombineTheirChildrenByMode) {
    // Empty lists follow ordinary logic: Any of nothing is false, All of nothing is true.
    struct Case {
        NotifyCompoundMode mode;
        std::vector<bool> children;
        bool expected;
    };
    const Case cases[] = {
        {NotifyCompoundMode::Any, {}, false},
        {NotifyCompoundMode::All, {}, true},
        {NotifyCompoundMode::Any, {false, false}, false},
        {NotifyCompoundMode::Any, {false, true}, true},
        {NotifyCompoundMode::All, {true, false}, false},
        {NotifyCompoundMode::All, {true, true}, true},
    };
    for (const Case &c : cases) {
        // The cases reuse type 100 and the leaf types from 0 up, so registrations of the previous
        // case have to be cleared first.
        ResetForTests();
        auto parent = Register<NotifyParentCondition>(100, c.mode);
        std::vector<std::shared_ptr<FlagCondition>> leaves;
        for (size_t i = 0; i < c.children.size(); ++i) {
            leaves.push_back(Register<FlagCondition>(static_cast<int32_t>(i), c.children[i]));
            parent->AddCondition(leaves.back().get());
        }
        NotifyManager::RefreshAllConditions();
        // With no leaf the refresh evaluates no parent: evaluate it through a mark.
        NotifyManager::AddUpdateCondition(100);
        NotifyManager::Update();
        EXPECT_EQ(parent->CanNotify(), c.expected) << ToString(c.mode) << " of " << c.children.size();
    }
}

TEST(NotifyParentConditionTest, CountingParentCountsTrueChildren) {
    auto count = Register<NotifyParentConditionCount>(50);
    std::vector<std::shared_ptr<FlagCondition>> leaves;
    for (int i = 0; i < 5; ++i) {
        // Leaves 0, 1 and 2 start true and 3 and 4 false, giving a count of 3 out of 5.
        leaves.push_back(Register<FlagCondition>(i, i < 3));
        count->AddCondition(leaves.back().get());
    }
    NotifyManager::RefreshAllConditions();
    EXPECT_EQ(count->NotifyCount(), 3);
    EXPECT_TRUE(count->CanNotify());
    // Clearing the three true leaves takes the count to 0, and CanNotify turns false with it.
    for (int i = 0; i < 3; ++i) leaves[i]->Set(false);
    NotifyManager::Update();
    EXPECT_EQ(count->NotifyCount(), 0);
    EXPECT_FALSE(count->CanNotify());
}

TEST(NotifyParentConditionTest, ConditionsUnlinkThemselvesWhenTheyGoAway) {
    auto parent = std::make_shared<NotifyParentCondition>(10);
    {
        // Lives on the stack and is not registered, so it is destroyed at the closing brace and
        // its destructor has to remove it from the parent's list.
        FlagCondition child(1);
        parent->AddCondition(&child);
        ASSERT_EQ(parent->Children().size(), 1u);
    }
    EXPECT_TRUE(parent->Children().empty());
    FlagCondition child(2);
    parent->AddCondition(&child);
    // Drops the only owner, so the parent dies first this time and must take itself out of the
    // child's list.
    parent.reset();
    EXPECT_TRUE(child.Parents().empty());
}

} // namespace
} // namespace zemra
