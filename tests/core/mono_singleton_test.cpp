/*
 * Checks a behaviour singleton created on demand: Instance() builds it under a shared persistent
 * root, builds a new one once the old is disposed, and throws if one was added to the scene by
 * hand.
 */
#include "zemra/core/mono_singleton.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"

#include <string>

#include <gtest/gtest.h>

namespace zemra {
namespace {

class Panel : public MonoSingleton<Panel> {
public:
    // Stores the parent's name at the moment of creation, which shows that the object is already
    // under the root when OnCreate runs.
    void OnCreate() override { parentWhenCreated = Object()->Parent() ? Object()->Parent()->Name() : ""; }
    std::string parentWhenCreated;
};

TEST(MonoSingletonTest, CreatesOneObjectUnderThePersistentRoot) {
    Panel *panel = Panel::Instance();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Panel::Instance(), panel);
    SceneObject *object = panel->Object();
    EXPECT_EQ(object->Name(), "Panel");
    ASSERT_NE(object->Parent(), nullptr);
    EXPECT_EQ(object->Parent()->Name(), "SingletonRoot");
    EXPECT_TRUE(object->Parent()->IsPersistent());
    EXPECT_EQ(panel->parentWhenCreated, "SingletonRoot"); // created in place, inside Instance()
}

TEST(MonoSingletonTest, ADestroyedInstanceIsReplaced) {
    Panel *first = Panel::Instance();
    SceneObject *root = first->Object()->Parent();
    // The scene object outlives its behaviour, so the root ends up with two children: the old
    // object without its Panel and the new one.
    first->Dispose(); // the behaviour only
    EXPECT_TRUE(SceneObject::Find("Panel") != nullptr);
    Panel *second = Panel::Instance();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Object()->Parent(), root);
    EXPECT_EQ(root->Children().size(), 2u);
}

TEST(MonoSingletonTest, AHandPlacedInstanceIsADuplicate) {
    SceneObject::Create("Placed")->AddBehaviour<Panel>();
    try {
        Panel::Instance();
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_STREQ(e.what(), "重复单例 type : Panel object : Placed");
    }
}

} // namespace
} // namespace zemra
