/*
 * Tests a node that shows a number beside its dot: its visibility follows a counting condition,
 * and the number of true children goes to a hook that the subclass overrides.
 */
#include "zemra/notify/notify_node_count.h"

#include "notify_test_conditions.h"
#include "support/thrown.h"
#include "zemra/platform/toolkit/ui_component.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Dot;
using test::FlagCondition;
using test::Register;
using test::ThrownMessage;

// A game's counter: shows the number beside the dot.
class CountDot : public NotifyNodeCount {
public:
    // Initialize applies the current state at once, which can call UpdateNotifyCount. It runs here
    // because a virtual call made during the base constructor would not reach this class's
    // override.
    CountDot(UIObject *node, int32_t type) : NotifyNodeCount(node, type) { Initialize(); }
    std::vector<int32_t> counts;

protected:
    void UpdateNotifyCount(int32_t count) override { counts.push_back(count); }
};

TEST(NotifyNodeCountTest, HandsTheTrueChildrenCountWhenShown) {
    auto bag = Register<NotifyParentConditionCount>(10);
    std::vector<std::shared_ptr<FlagCondition>> items;
    for (int i = 0; i < 5; ++i) {
        items.push_back(Register<FlagCondition>(i, i < 3));
        bag->AddCondition(items.back().get());
    }
    NotifyManager::RefreshAllConditions();
    auto *window = UIObject::New<UIComponent>();
    CountDot dot(Dot(window, "bag", 0), 10);
    EXPECT_TRUE(dot.Node()->Visible());
    EXPECT_EQ(dot.counts, std::vector<int32_t>{3});
    // The count falls to 0, but the dot is hidden and the hook is not called; its next value is 1,
    // when item 4 turns true.
    for (auto &item : items) item->Set(false);
    NotifyManager::Update();
    EXPECT_FALSE(dot.Node()->Visible());
    EXPECT_EQ(dot.counts, std::vector<int32_t>{3}); // hidden: no count
    items[4]->Set(true);
    NotifyManager::Update();
    EXPECT_EQ(dot.counts, (std::vector<int32_t>{3, 1}));
}

// Type 10 is registered with the wrong class and 11 is not registered at all; the constructor
// refuses both with the same message.
TEST(NotifyNodeCountTest, OnlyCountingConditionsAreAccepted) {
    Register<NotifyParentCondition>(10);
    auto *window = UIObject::New<UIComponent>();
    const std::string message = "通知数量统计节点只能使用条件类型：NotifyParentConditionCount";
    EXPECT_EQ(ThrownMessage([&] { CountDot dot(Dot(window, "a", 0), 10); }), message);
    EXPECT_EQ(ThrownMessage([&] { CountDot dot(Dot(window, "b", 0), 11); }), message);
}

} // namespace
} // namespace zemra
