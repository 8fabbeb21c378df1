/*
 * Checks the object tree and the behaviours attached to it: parenting, activation, queries,
 * destruction, cloning and world transforms. Objects are created straight into the engine and
 * linked by SetParent or a parent argument; Engine::Step then drives callbacks and finishes
 * pending destruction. Recorder writes those callbacks to a shared journal, and tests clear it
 * after their setup so that only the operation under test is compared. Destruction has two stages:
 * an object counts as dead at once, but its callbacks run at the next step unless DestroyImmediate
 * is used.
 */
#include "zemra/platform/engine/scene_object.h"

#include "recorder.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/data_node.h"
#include "zemra/platform/engine/engine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zemra {
namespace {

using test::Journal;
using test::Recorder;
using Lines = std::vector<std::string>;

std::vector<std::string> Names(const std::vector<SceneObject *> &objects) {
    std::vector<std::string> names;
    for (auto *o : objects) names.push_back(o->Name());
    return names;
}

class SceneObjectTest : public testing::Test {
protected:
    void SetUp() override { Journal().clear(); }
};

TEST_F(SceneObjectTest, ChildrenKeepInsertionOrderAndReparentingMovesToTheEnd) {
    auto *root = SceneObject::Create("Root");
    auto *a = SceneObject::Create("A", root);
    auto *b = SceneObject::Create("B", root);
    auto *c = SceneObject::Create("C");
    c->SetParent(root);
    EXPECT_EQ(Names(root->Children()), (Lines{"A", "B", "C"}));
    a->SetParent(root); // same parent: unchanged
    // Leaving the parent and coming back is what moves B behind C. Setting the parent A already
    // has leaves A first, so the order becomes A, C, B.
    b->SetParent(nullptr);
    b->SetParent(root);
    EXPECT_EQ(Names(root->Children()), (Lines{"A", "C", "B"}));
    EXPECT_EQ(b->Parent(), root);
    EXPECT_EQ(b->Root(), root);
    c->SetParent(nullptr);
    EXPECT_EQ(c->Parent(), nullptr);
    EXPECT_EQ(Names(root->Children()), (Lines{"A", "B"}));
}

TEST_F(SceneObjectTest, ParentingUnderItsOwnSubtreeThrows) {
    auto *root = SceneObject::Create("Root");
    auto *child = SceneObject::Create("Child", root);
    EXPECT_THROW(root->SetParent(child), ZemraException);
    // An object counts as part of its own subtree, so it cannot be its own parent either.
    EXPECT_THROW(root->SetParent(root), ZemraException);
    EXPECT_EQ(child->Parent(), root);
}

TEST_F(SceneObjectTest, ActiveInHierarchyFollowsEveryAncestor) {
    auto *root = SceneObject::Create("Root");
    auto *mid = SceneObject::Create("Mid", root);
    auto *leaf = SceneObject::Create("Leaf", mid);
    mid->SetActive(false);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    // Deactivating an ancestor leaves the object's own flag alone, so the flag still applies once
    // the ancestors are active again.
    EXPECT_TRUE(leaf->ActiveSelf());
    root->SetActive(false);
    mid->SetActive(true);
    // Mid is active again but Root is not; one inactive ancestor anywhere above is enough.
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    root->SetActive(true);
    EXPECT_TRUE(leaf->ActiveInHierarchy());
    leaf->SetParent(nullptr);
    mid->SetActive(false);
    // Leaf no longer has ancestors, so switching Mid off does not reach it.
    EXPECT_TRUE(leaf->ActiveInHierarchy());
}

TEST_F(SceneObjectTest, SubtreeQueryIsDepthFirstInHierarchyOrder) {
    struct Tag : Behaviour {
        explicit Tag(std::string n) : name(std::move(n)) {}
        std::string name;
    };
    auto *root = SceneObject::Create("Root");
    auto *a = SceneObject::Create("A", root);
    auto *a1 = SceneObject::Create("A1", a);
    auto *b = SceneObject::Create("B", root);
    // Behaviours are added in the order b, a1, root, a, which differs from the hierarchy, so a
    // result in order of addition would fail.
    b->AddBehaviour<Tag>("b");
    a1->AddBehaviour<Tag>("a1");
    root->AddBehaviour<Tag>("root");
    a->AddBehaviour<Tag>("a");
    a->SetActive(false);
    auto names = [](const std::vector<Tag *> &tags) {
        Lines n;
        for (auto *t : tags) n.push_back(t->name);
        return n;
    };
    EXPECT_EQ(names(root->GetBehavioursInSubtree<Tag>()), (Lines{"root", "a", "a1", "b"}));
    // Passing false skips inactive objects. A1 drops out along with A although its own flag is
    // still on.
    EXPECT_EQ(names(root->GetBehavioursInSubtree<Tag>(false)), (Lines{"root", "b"}));
}

TEST_F(SceneObjectTest, FindReturnsTheFirstActiveObjectWithTheName) {
    auto *hidden = SceneObject::Create("Target");
    hidden->SetActive(false);
    auto *shown = SceneObject::Create("Target");
    EXPECT_EQ(SceneObject::Find("Target"), shown);
    EXPECT_EQ(SceneObject::Find("Missing"), nullptr);
    // Destroy hides the object from Find straight away, before any step has torn it down.
    Engine::Destroy(shown);
    EXPECT_EQ(SceneObject::Find("Target"), nullptr);
}

TEST_F(SceneObjectTest, DestroyingAnObjectKillsItsSubtreeParentsFirst) {
    auto *root = SceneObject::Create("Root");
    root->AddBehaviour<Recorder>("root")->quietFixed = true;
    auto *child = SceneObject::Create("Child", root);
    child->AddBehaviour<Recorder>("child")->quietFixed = true;
    // The handle lets the child be queried without relying on the raw pointer.
    WeakHandle<SceneObject> childHandle(child);
    Journal().clear();
    Engine::Destroy(root);
    EXPECT_FALSE(root->IsAlive());
    EXPECT_FALSE(childHandle.IsAlive());
    // Destroy only marks the subtree as dead; no callback runs inside the call.
    EXPECT_EQ(Journal(), Lines{});
    Engine::Step(0.016f);
    // Teardown goes through the subtree twice, disabling everything before destroying anything,
    // with the parent first each time. No OnFirstFrame or Update appears, so dead objects are left
    // out of the frame.
    EXPECT_EQ(Journal(), (Lines{"root.OnDisable", "child.OnDisable", "root.OnDestroy", "child.OnDestroy"}));
    EXPECT_TRUE(Engine::Objects().empty());
}

TEST_F(SceneObjectTest, DestroyThenDestroyImmediateTearsDownOnce) {
    auto *o = SceneObject::Create("A");
    o->AddBehaviour<Recorder>("A");
    Journal().clear();
    Engine::Destroy(o);
    // The object is already marked dead but not torn down, so this call does the pending work now.
    // The step that follows must find nothing left to do, which keeps the journal at two lines.
    Engine::DestroyImmediate(o);
    EXPECT_EQ(Journal(), (Lines{"A.OnDisable", "A.OnDestroy"}));
    Engine::Step(0.016f);
    EXPECT_EQ(Journal().size(), 2u);
}

TEST_F(SceneObjectTest, InstantiateCopiesTheSubtreeWithItsBehaviours) {
    auto *source = SceneObject::Create("Template");
    source->SetLocalPosition({1, 2, 3});
    auto *r = source->AddBehaviour<Recorder>("copy");
    r->SetEnabled(false);
    auto *child = SceneObject::Create("Child", source);
    child->SetActive(false);
    child->AddBehaviour<Recorder>("child");
    // Building the template has written lines of its own; they are dropped so that only the
    // callbacks of the clone remain.
    Journal().clear();

    auto *parent = SceneObject::Create("Parent");
    SceneObject *clone = Engine::Instantiate(source, parent);
    EXPECT_EQ(clone->Name(), "Template");
    EXPECT_EQ(clone->Parent(), parent);
    EXPECT_EQ(clone->LocalPosition(), (Vec3{1, 2, 3}));
    ASSERT_EQ(clone->Children().size(), 1u);
    EXPECT_FALSE(clone->Children()[0]->ActiveSelf());
    auto *copy = clone->GetBehaviour<Recorder>();
    ASSERT_NE(copy, nullptr);
    // The clone owns a separate behaviour, while tag and the enabled flag carry over from the
    // source.
    EXPECT_NE(copy, r);
    EXPECT_EQ(copy->tag, "copy");
    EXPECT_FALSE(copy->Enabled());
    // Created (the clone is active) but not enabled; the inactive child's copy waits.
    EXPECT_EQ(Journal(), Lines{"copy.OnCreate"});
}

TEST_F(SceneObjectTest, InstantiateUnderItselfCopiesTheOriginalTreeOnly) {
    auto *source = SceneObject::Create("S");
    SceneObject::Create("Kid", source);
    // The clone becomes a child of the very object being copied. The copy must work from the
    // children present at the start, or it would meet its own output and go on copying.
    SceneObject *clone = Engine::Instantiate(source, source);
    EXPECT_EQ(Names(source->Children()), (Lines{"Kid", "S"}));
    EXPECT_EQ(Names(clone->Children()), (Lines{"Kid"}));
}

TEST_F(SceneObjectTest, InstantiateRefusesBehavioursThatCannotBeCopied) {
    struct Unique : Behaviour {
        Unique() = default;
        Unique(const Unique &) = delete;
    };
    auto *source = SceneObject::Create("S");
    source->AddBehaviour<Unique>();
    // Counted after the source exists, so an equal count after the throw means that no partial
    // clone stayed in the engine.
    size_t before = Engine::Objects().size();
    EXPECT_THROW(Engine::Instantiate(source), ZemraException);
    EXPECT_EQ(Engine::Objects().size(), before); // nothing half-built
}

struct NamedRecorder : Recorder {};
// Registered under a name that differs from the C++ class name; lookups by string use the
// registered one.
const auto registeredNamedRecorder =
    BehaviourTypes::Register<NamedRecorder>("SceneObjectTestRecorder").Field("tag", &NamedRecorder::tag);

TEST_F(SceneObjectTest, AddBehaviourByTypeNameRunsTheSameCallbacksAsAddBehaviour) {
    nlohmann::ordered_json fields = {{"tag", "Named"}};
    // The node is given a pointer to the JSON value, so fields is kept alive for as long as the
    // node is in use.
    DataNode node(&fields, "fields");
    auto *active = SceneObject::Create("Active");
    Behaviour *b = active->AddBehaviour("SceneObjectTestRecorder", &node);
    ASSERT_TRUE(dynamic_cast<NamedRecorder *>(b));
    EXPECT_EQ(b->Object(), active);
    EXPECT_EQ(active->Behaviours(), (std::vector<Behaviour *>{b}));
    // The tag reads Named already in OnCreate, so the fields are applied before the first
    // callback.
    EXPECT_EQ(std::exchange(Journal(), {}), (Lines{"Named.OnCreate", "Named.OnEnable"}));

    auto *inactive = SceneObject::Create("Inactive");
    inactive->SetActive(false);
    inactive->AddBehaviour("SceneObjectTestRecorder");
    EXPECT_TRUE(Journal().empty());
    inactive->SetActive(true);
    // On an inactive object creation waits for the first activation. No fields were given, so the
    // tag keeps its default R.
    EXPECT_EQ(std::exchange(Journal(), {}), (Lines{"R.OnCreate", "R.OnEnable"}));
    Engine::Step(0.01f); // shorter than a fixed step: the update passes take part as for AddBehaviour<T>
    // Each pass visits both behaviours before the next pass begins, in the order in which they
    // were added.
    EXPECT_EQ(std::exchange(Journal(), {}), (Lines{"Named.OnFirstFrame", "R.OnFirstFrame", "Named.Update", "R.Update",
                                                   "Named.LateUpdate", "R.LateUpdate"}));
}

TEST_F(SceneObjectTest, AddBehaviourByTypeNameRefusesDeadObjectsAndUnknownTypes) {
    auto *o = SceneObject::Create("O");
    EXPECT_THROW(o->AddBehaviour("NoSuchBehaviour"), ZemraException);
    EXPECT_TRUE(o->Behaviours().empty());
    Engine::Destroy(o);
    EXPECT_THROW(o->AddBehaviour("SceneObjectTestRecorder"), ZemraException);
    // A step gives any leftover of the refused calls a chance to run; the empty journal shows that
    // none did.
    Engine::Step(0.1f);
    EXPECT_TRUE(Engine::Behaviours().empty());
    EXPECT_TRUE(Journal().empty());
}

TEST_F(SceneObjectTest, WorldPositionAndScaleFollowTheParents) {
    auto *root = SceneObject::Create("Root");
    root->SetLocalPosition({10, 0, 0});
    root->SetLocalScale({2, 2, 2});
    auto *child = SceneObject::Create("Child", root);
    child->SetLocalPosition({1, 1, 0});
    // The parent's scale applies to the child's offset before the parent's position is added: 10 +
    // 2 * 1 = 12 and 0 + 2 * 1 = 2.
    EXPECT_EQ(child->Position(), (Vec3{12, 2, 0}));
    EXPECT_EQ(child->Scale(), (Vec3{2, 2, 2}));
}

} // namespace
} // namespace zemra
