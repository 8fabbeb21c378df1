/*
 * Checks that references written as object paths in scene JSON become pointers on behaviours.
 * Wiring is registered with its reference fields before the tests run, and Scene puts a given
 * piece of field text into a fixed small scene. The tests load that scene through SceneManager,
 * step once and look at the result, or expect LoadScene itself to throw. Instantiate is covered as
 * well, with paths that lead to objects already alive.
 */
#include "zemra/platform/engine/behaviour_types.h"

#include "zemra/platform/engine/camera.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_manager.h"
#include "support/thrown.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Has one field for each form of reference under test: an object, a behaviour by pointer and a
// behaviour by weak handle.
struct Wiring : Behaviour {
    SceneObject *target = nullptr;
    Camera *camera = nullptr;
    WeakHandle<Camera> cameraHandle;
    // Stays -1 if OnCreate never ran and becomes -2 if it ran without a camera; otherwise it holds
    // the camera's mask at that moment.
    int seenAtCreate = -1;
    void OnCreate() override { seenAtCreate = camera ? camera->CullingMask() : -2; }
};

// Initialised before main, so the type name is known by the time a test loads a scene. The
// variable exists only to make the registration run.
const auto registered = BehaviourTypes::Register<Wiring>("Wiring")
                            .Field("target", &Wiring::target)
                            .Field("camera", &Wiring::camera)
                            .Field("cameraHandle", &Wiring::cameraHandle);

// The text is inserted as it is and must be a complete JSON value. UI stands before World, so its
// references point forward to objects listed later, and the camera is a child so that a path needs
// two parts.
SceneDescription Scene(const std::string &wiringFields) {
    return SceneDescription::Parse(R"({"name": "S", "objects": [
        {"name": "UI", "behaviours": [{"type": "Wiring", "fields": )" + wiringFields + R"(}]},
        {"name": "World", "children": [{"name": "Main Camera",
            "behaviours": [{"type": "Camera", "fields": {"cullingMask": 7}}]}]}]})",
                                   "test");
}

TEST(BehaviourTypesTest, ReferenceFieldsAreFilledOnceTheSceneExists) {
    SceneManager::LoadScene(Scene(R"({"target": "World", "camera": "World/Main Camera",
                                      "cameraHandle": "World/Main Camera"})"));
    Engine::Step(0.016f);
    auto *w = Engine::FindBehaviour<Wiring>();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->target->Name(), "World");
    EXPECT_EQ(w->camera, Engine::FindBehaviour<Camera>());
    EXPECT_EQ(w->cameraHandle.Get(), w->camera);
    EXPECT_EQ(w->seenAtCreate, 7); // wired before the first callbacks, even to a later object
}

TEST(BehaviourTypesTest, ReferencesThatLeadNowhereAreRefusedBeforeLoading) {
    // The errors come out of LoadScene, with no step in between. The three cases are a path
    // without an object, an object without the wanted behaviour, and a value that is not text.
    EXPECT_EQ(test::ThrownMessage([] { SceneManager::LoadScene(Scene(R"({"camera": "World/Nothing"})")); }),
              "Scene 'S', object 'UI': field 'camera' of Wiring: no object at 'World/Nothing'");
    EXPECT_EQ(test::ThrownMessage([] { SceneManager::LoadScene(Scene(R"({"camera": "World"})")); }),
              "Scene 'S', object 'UI': field 'camera' of Wiring: 'World' has no Camera");
    EXPECT_EQ(test::ThrownMessage([] { SceneManager::LoadScene(Scene(R"({"camera": 3})")); }),
              "Scene 'S', object 'UI': Wiring.camera: expected a string");
    // An explicit null is a valid way to leave a reference empty.
    SceneManager::LoadScene(Scene(R"({"camera": null})"));
    Engine::Step(0.016f);
    EXPECT_EQ(Engine::FindBehaviour<Wiring>()->camera, nullptr);
}

TEST(BehaviourTypesTest, InstantiatedTemplatesReferToLiveObjects) {
    SceneObject *world = SceneObject::Create("World");
    SceneObject::Create("Main Camera", world)->AddBehaviour<Camera>();
    SceneObject *ui = SceneObject::Create("UI");
    auto description = SceneDescription::Parse(R"({"name": "T", "objects": [{"name": "Other",
        "behaviours": [{"type": "Wiring", "fields": {"camera": "World/Main Camera"}}]}]})", "t");
    // The new object is placed under UI, yet "World/Main Camera" is found: the path starts at the
    // top of the live objects and not at the parent. The reference is usable right after the call,
    // without a step.
    SceneObject *other = SceneManager::Instantiate(description.objects[0], ui, "template");
    EXPECT_EQ(other->GetBehaviour<Wiring>()->camera, world->Children()[0]->GetBehaviour<Camera>());
}

} // namespace
} // namespace zemra
