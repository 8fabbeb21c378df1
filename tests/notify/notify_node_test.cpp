/*
 * Checks that a NotifyNode keeps a toolkit object's visibility in step with the conditions it is
 * bound to, and that node, object and condition may go away in different orders. Tests register
 * FlagConditions with NotifyManager and build nodes over red dots in a window. FlagCondition::Set
 * marks a condition, and the dot changes at the next NotifyManager::Update. Most tests call Update
 * directly; the last one leaves it to the module's timer and steps the engine.
 */
#include "zemra/notify/notify_node.h"

#include "notify_test_conditions.h"
#include "support/thrown.h"
#include "zemra/core/game_entry.h"
#include "zemra/notify/notify_module.h"
#include "zemra/notify/notify_parent_condition.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/toolkit/ui_component.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::Dot;
using test::FlagCondition;
using test::Register;
using test::ThrownMessage;

TEST(NotifyNodeTest, ShowsAtOnceFromCachedResultsAndFollowsChanges) {
    auto mail = Register<FlagCondition>(1, true);
    auto quest = Register<FlagCondition>(2);
    // The initial true is just a field of the condition until it is evaluated. The refresh caches
    // the result that the node constructors read below.
    NotifyManager::RefreshAllConditions();
    auto *window = UIObject::New<UIComponent>();
    NotifyNode mailDot(Dot(window, "mail", 0), 1);
    NotifyNode questDot(Dot(window, "quest", 20), 2);
    EXPECT_TRUE(mailDot.Node()->Visible()); // before any Update
    EXPECT_FALSE(questDot.Node()->Visible());
    mail->Set(false);
    quest->Set(true);
    NotifyManager::Update();
    EXPECT_FALSE(mailDot.Node()->Visible());
    EXPECT_TRUE(questDot.Node()->Visible());
}

TEST(NotifyNodeTest, DotOverSeveralConditionsShowsWhileOneIsTrue) {
    auto a = Register<FlagCondition>(1);
    auto b = Register<FlagCondition>(2, true);
    NotifyManager::RefreshAllConditions();
    auto *window = UIObject::New<UIComponent>();
    const int32_t types[] = {1, 2};
    NotifyNode dot(Dot(window, "dot", 0), types);
    EXPECT_TRUE(dot.Node()->Visible());
    b->Set(false);
    NotifyManager::Update();
    EXPECT_FALSE(dot.Node()->Visible());
    // Type 1 is registered and 3 is not, so the message has to name 3, the type that failed,
    // rather than the first of the list.
    const int32_t missing[] = {1, 3};
    EXPECT_EQ(ThrownMessage([&] { NotifyNode bad(Dot(window, "bad", 0), missing); }),
              "不存在通知条件：3，请使用NotifyManager.AddCondition(condition, conditionType)");
}

TEST(NotifyNodeTest, DisposingTheObjectUnbindsTheNode) {
    auto mail = Register<FlagCondition>(1);
    auto *window = UIObject::New<UIComponent>();
    NotifyNode dot(Dot(window, "mail", 0), 1);
    window->Dispose(); // disposes the dot with it
    EXPECT_TRUE(dot.IsDestroyed());
    EXPECT_EQ(dot.Node(), nullptr);
    Engine::Step(0); // the toolkit frees disposed objects
    // Marks the condition after its node has been destroyed. The test passes if the update neither
    // crashes nor throws, so there is nothing to compare afterwards.
    mail->Set(true);
    NotifyManager::Update(); // nobody to tell
}

TEST(NotifyNodeTest, RemovingTheConditionDestroysTheNodeAndKeepsTheDotAsItWas) {
    auto mail = Register<FlagCondition>(1, true);
    NotifyManager::RefreshAllConditions();
    auto *window = UIObject::New<UIComponent>();
    // Held separately because dot.Node() is null once the node is destroyed, while the object
    // itself lives on and has to keep its visibility.
    auto *object = Dot(window, "mail", 0);
    NotifyNode dot(object, 1);
    NotifyManager::RemoveCondition(1);
    EXPECT_TRUE(dot.IsDestroyed());
    EXPECT_EQ(dot.Node(), nullptr);
    EXPECT_TRUE(object->Visible());
    object->Dispose(); // no longer listened to: the destroyed node hears nothing
}

// The reverse order of the disposal test: the node leaves its scope while both its condition and
// its object are alive. The update and the window's disposal must then not reach the dead node.
TEST(NotifyNodeTest, NodeThatGoesAwayFirstLeavesTheObjectSafe) {
    auto mail = Register<FlagCondition>(1);
    auto *window = UIObject::New<UIComponent>();
    { NotifyNode dot(Dot(window, "mail", 0), 1); }
    mail->Set(true);
    NotifyManager::Update();
    window->Dispose();
    EXPECT_EQ(ThrownMessage([] { NotifyNode node(nullptr, 1); }), "NotifyNode: the red dot needs a live UI object");
}

// The red dots of a window driven by conditions through the module's timer over stepped frames.
TEST(NotifyNodeTest, WindowDotsFollowConditionsOverFrames) {
    auto *host = SceneObject::Create("Game");
    SceneObject::Create("Notify", host)->AddBehaviour<NotifyModule>();
    host->AddBehaviour<GameEntry>();
    auto mail = Register<FlagCondition>(1);
    auto quest = Register<FlagCondition>(2);
    auto tabs = Register<NotifyParentCondition>(3);
    tabs->AddCondition(mail.get());
    tabs->AddCondition(quest.get());
    // Runs after both children are linked, so the check sees the complete graph.
    NotifyManager::CheckCyclic();
    auto *window = UIObject::New<UIComponent>();
    NotifyNode mailDot(Dot(window, "mail", 0), 1), questDot(Dot(window, "quest", 20), 2),
        tabDot(Dot(window, "tab", 40), 3);
    // Reads through Node(), which becomes null when a dot is disposed, so this may be called only
    // while the window lives.
    auto shown = [&] {
        return std::vector<bool>{mailDot.Node()->Visible(), questDot.Node()->Visible(), tabDot.Node()->Visible()};
    };
    Engine::Step(0);
    mail->Set(true);
    Engine::Step(0.25f);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false})); // the refresh runs every 0.5 s
    Engine::Step(0.25f);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, true}));
    // Mail and quest swap before a single refresh. The tab dot stays lit because its parent
    // condition still has one true child.
    mail->Set(false);
    quest->Set(true);
    Engine::Step(0.5f);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, true}));
    quest->Set(false);
    Engine::Step(0.5f);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
}

} // namespace
} // namespace zemra
