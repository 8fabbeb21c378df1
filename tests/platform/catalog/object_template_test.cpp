/*
 * Checks that a JSON object template decodes and builds a tree of scene objects with configured
 * behaviours, or builds nothing when a part of it is wrong. Load decodes the text, and Instantiate
 * then creates the objects. Malformed positions are refused while decoding, but unknown behaviour
 * types and bad field values surface as exceptions from Instantiate. Several tests check the
 * engine's global object list, so they need it to be empty when they start.
 */
#include "zemra/platform/catalog/object_template.h"

#include "support/thrown.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_manager.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::ThrownMessage;

// Records what it saw when its OnCreate ran, so the test can tell the fields were set before it.
struct TemplateSpinner : Behaviour {
    float speed = 0;
    std::string label;
    AssetReference icon;
    std::string seenAtCreate;
    bool activeAtCreate = false;
    void OnCreate() override {
        seenAtCreate = label;
        activeAtCreate = Object()->ActiveInHierarchy();
    }
};

// Runs during static initialization, so the type is known before the first test. The names given
// here are the keys used under "fields" in the JSON.
const auto registeredSpinner = BehaviourTypes::Register<TemplateSpinner>("TemplateSpinner")
                                   .Field("speed", &TemplateSpinner::speed)
                                   .Field("label", &TemplateSpinner::label)
                                   .Field("icon", &TemplateSpinner::icon);

// Returns null after a non-fatal failure, so callers must assert on the result before using it.
// The name set here is the one that Instantiate quotes in its error messages.
std::shared_ptr<ObjectTemplate> Load(const std::string &json) {
    std::string error;
    auto asset = std::dynamic_pointer_cast<ObjectTemplate>(
        ObjectTemplate::Decode(AssetDecodeContext{"Enemy.prefab", json, nullptr}, &error));
    EXPECT_TRUE(asset) << error;
    if (asset) asset->SetName("Enemy.prefab");
    return asset;
}

TEST(ObjectTemplateTest, InstantiateBuildsTheTreeWithConfiguredBehaviours) {
    auto prefab = Load(R"({"name": "Enemy", "position": [1, 2, 3],
        "behaviours": [{"type": "TemplateSpinner", "fields": {"speed": 2.5, "label": "boss",
                        "icon": {"$asset": "UI/i.sprite", "kind": "Sprite"}}}],
        "children": [{"name": "Gun", "position": [0, 1, 0],
                      "behaviours": [{"type": "TemplateSpinner", "fields": {"label": "gun"}}]},
                     {"name": "Shield", "active": false,
                      "behaviours": [{"type": "TemplateSpinner"}]}]})");
    ASSERT_TRUE(prefab);
    SceneObject *parent = SceneObject::Create("Level");
    SceneObject *root = prefab->Instantiate(parent);

    ASSERT_EQ(root->Parent(), parent);
    EXPECT_EQ(root->Name(), "Enemy");
    EXPECT_EQ(root->LocalPosition(), (Vec3{1, 2, 3}));
    auto *spinner = root->GetBehaviour<TemplateSpinner>();
    ASSERT_TRUE(spinner);
    EXPECT_EQ(spinner->speed, 2.5f);
    // OnCreate copied the label, so "boss" here proves that the fields were filled in before it
    // ran; an empty string would mean the reverse order.
    EXPECT_EQ(spinner->seenAtCreate, "boss");
    EXPECT_TRUE(spinner->activeAtCreate);
    EXPECT_TRUE(spinner->IsActiveAndEnabled());
    EXPECT_EQ(spinner->icon, (AssetReference{"UI/i.sprite", "Sprite"}));

    ASSERT_EQ(root->Children().size(), 2u);
    SceneObject *gun = root->Children()[0];
    EXPECT_EQ(gun->Name(), "Gun");
    // World position: the root's (1, 2, 3) plus the child's own (0, 1, 0), with the parent at its
    // default position.
    EXPECT_EQ(gun->Position(), (Vec3{1, 3, 3}));
    EXPECT_EQ(gun->GetBehaviour<TemplateSpinner>()->seenAtCreate, "gun");
    // The inactive child's behaviour waits for activation before its OnCreate.
    SceneObject *shield = root->Children()[1];
    EXPECT_FALSE(shield->ActiveSelf());
    auto *idle = shield->GetBehaviour<TemplateSpinner>();
    EXPECT_FALSE(idle->activeAtCreate);
    // Activation runs the delayed OnCreate within this call, with no frame step needed.
    shield->SetActive(true);
    EXPECT_TRUE(idle->activeAtCreate);

    // Each call builds a fresh copy at the root of the active scene.
    SceneObject *second = prefab->Instantiate();
    EXPECT_NE(second, root);
    EXPECT_EQ(second->Parent(), nullptr);
    // Three behaviours in each of two copies. The second copy's inactive Shield is counted too.
    EXPECT_EQ(Engine::FindBehaviours<TemplateSpinner>().size(), 6u);
}

TEST(ObjectTemplateTest, UnknownBehaviourTypeBuildsNothing) {
    // The faulty type sits in a child while the root is valid, so the test would notice a root
    // left behind. The path 'Enemy/Gun' in the message points to the object at fault.
    auto prefab = Load(R"({"name": "Enemy", "behaviours": [{"type": "TemplateSpinner"}],
        "children": [{"name": "Gun", "behaviours": [{"type": "NoSuchBehaviour"}]}]})");
    ASSERT_TRUE(prefab);
    std::string message = ThrownMessage([&] { prefab->Instantiate(); });
    EXPECT_EQ(message, "Template 'Enemy.prefab', object 'Enemy/Gun': Unknown behaviour type 'NoSuchBehaviour'");
    EXPECT_TRUE(Engine::Objects().empty());
    EXPECT_TRUE(Engine::Behaviours().empty());
}

TEST(ObjectTemplateTest, BadFieldValueAndDestroyedParentAreRefused) {
    auto prefab =
        Load(R"({"name": "Enemy", "behaviours": [{"type": "TemplateSpinner", "fields": {"speed": "fast"}}]})");
    ASSERT_TRUE(prefab);
    EXPECT_NE(ThrownMessage([&] { prefab->Instantiate(); }).find("speed"), std::string::npos);
    EXPECT_TRUE(Engine::Objects().empty());

    auto plain = Load(R"({"name": "Plain"})");
    SceneObject *parent = SceneObject::Create("Level");
    Engine::Destroy(parent); // dead at once, freed at the end of the frame
    EXPECT_THROW(plain->Instantiate(parent), ZemraException);
    // The destroyed parent has already left the list before the frame ends, and the refused call
    // has added nothing to it.
    EXPECT_TRUE(Engine::Objects().empty());
    Engine::Step(0.01f);
}

TEST(ObjectTemplateTest, PositionMustBeThreeFiniteNumbers) {
    // Too few numbers, a non-number, and a value out of range: 1e300 is finite as a double but far
    // above the float limit of about 3.4e38.
    for (const char *bad : {R"({"name": "A", "position": [1, 2]})", R"({"name": "A", "position": [1, "x", 2]})",
                            R"({"name": "A", "position": [1, 2, 1e300]})"}) {
        std::string error;
        EXPECT_FALSE(ObjectTemplate::Decode(AssetDecodeContext{"a.prefab", bad, nullptr}, &error)) << bad;
        EXPECT_NE(error.find("position"), std::string::npos) << error;
    }
}

} // namespace
} // namespace zemra
