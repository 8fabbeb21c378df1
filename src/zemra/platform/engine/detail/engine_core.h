// The engine's shared state and the lifecycle steps that SceneObject, Behaviour, Engine and the
// scene manager share. Engine internals only; main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/scene_object.h"

#include <functional>
#include <string>
#include <vector>

namespace zemra::detail {

class EngineCore {
public:
    static SceneObject *NewObject(std::string name, SceneObject *parent);
    static void AddBehaviour(SceneObject *object, std::unique_ptr<Behaviour> behaviour);

    // Re-evaluates active-in-hierarchy of the subtree and runs the create/enable/disable callbacks it implies.
    static void RefreshSubtree(SceneObject *object);
    static void RefreshBehaviour(Behaviour *behaviour);

    static void RequestDestroy(SceneObject *object);
    static void RequestDestroy(Behaviour *behaviour);
    static void Teardown(SceneObject *object);
    static void Teardown(Behaviour *behaviour);
    static SceneObject *Clone(const SceneObject *source, SceneObject *parent);
    // Building a tree without callbacks: objects made dormant (inactive in the hierarchy whatever
    // their own flag), then woken at once from the root, which runs the callbacks in hierarchy order.
    static SceneObject *NewDormant(std::string name, SceneObject *parent, bool activeSelf);
    static void Wake(SceneObject *root, bool activeSelf);
    static void MoveRootToScene(SceneObject *root, int sceneId);

    // Calls a lifecycle callback, logging an escaping exception as an exception entry naming the behaviour.
    static void Invoke(Behaviour *behaviour, void (Behaviour::*callback)());

    // Scene roots: objects without a parent, per scene id, in order.
    static const std::vector<SceneObject *> &Roots(int sceneId);
    static void RemoveRoot(SceneObject *object);
    // Takes the object out of its parent's children (or its scene's roots); the caller re-links it.
    static void Detach(SceneObject *object);
    static void AddRoot(SceneObject *object, int sceneId);
    static void SetSceneOfSubtree(SceneObject *object, int sceneId);
    static int ActiveScene();
    static void SetActiveScene(int sceneId);
    static int NewSceneId();
    static void ForgetScene(int sceneId);

    // Hook the scene manager installs once to run due loads at the end of each frame.
    static void SetEndOfFrameHook(std::function<void()> hook);

    static void Step(float dt);
    static void RegisterPump(std::string name, std::function<void()> pump);
    static void RemovePump(const std::string &name);
    static bool InFrame();
    static const std::vector<Behaviour *> &BehaviourList();
    static const std::vector<SceneObject *> &ObjectList();
    static void FreeEverything();

private:
    static void Insert(int list, Behaviour *b);
    static void Erase(int list, Behaviour *b);
    static void Compact(int list);
    static void CompactObjects();
    static void CompactAll();
    static void ForgetObject(SceneObject *o);
    static void Unqueue(SceneObject *o);
    static void Unqueue(Behaviour *b);
    static void MarkDead(Behaviour *b);
    static void SetRunnable(Behaviour *b, bool runnable);
    static void FinishBehaviour(Behaviour *b);
    static void RunFirstFrame();
    static void RunFixed();
    template <typename F> static void RunPass(int list, F &&call);
    static void RunEndOfFrame();
};

} // namespace zemra::detail
