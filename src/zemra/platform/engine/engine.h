// Engine: the stepped frame loop (Step, called by the host program and by tests) and the
// operations on the scene as a whole (destroy, instantiate, find by type, completion pumps). The
// frame's phases are fixed and documented above the class; callbacks' exceptions are logged, never
// propagated. Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/scene_object.h"

#include <functional>
#include <string>
#include <vector>

namespace zemra {

// Step(dt) runs one frame in this fixed order:
//   1. clocks: Time::AdvanceFrame(dt), the task clock, expired debug lines dropped;
//   2. completions of worker-pool jobs, then the completion pumps in registration order (web,
//      file and catalog layers deliver what finished);
//   3. OnFirstFrame of behaviours enabled since the last frame, in creation order;
//   4. FixedUpdate passes, one per whole fixed step of scaled time (at most 1/3 s of them a frame);
//   5. Update of enabled behaviours on active objects, in creation order;
//   6. routines and tasks whose wait is over (FrameScheduler::Pump);
//   7. LateUpdate, in creation order;
//   8. end of frame: deferred destroys (in request order), then scene loads that are due.
// Behaviours created or enabled during a frame get their first Update in the next frame. An
// exception escaping any callback, pump or routine is logged as an exception entry (naming the
// behaviour or pump) and the frame goes on. Step must not be called from inside a frame (throws
// ZemraException). Main thread only; ResetForTests frees every object without callbacks.
class Engine {
public:
    static void Step(float dt);
    // Adds a pump run in phase 2 of every frame. Registrations are permanent (they survive
    // ResetForTests); each layer resets its own state. An exception from a pump is logged with its name.
    static void RegisterCompletionPump(std::string name, std::function<void()> pump);
    // Removes the pumps registered under this name (tests that register their own, shutdown).
    static void RemoveCompletionPump(const std::string &name);
    // True while Step runs.
    static bool InFrame();

    // Marks the object and its subtree dead now and tears them down at the end of the frame:
    // OnDisable of every enabled behaviour, then OnDestroy, parents before children. Dead already: no-op.
    static void Destroy(SceneObject *object);
    // The same for one behaviour; its object stays.
    static void Destroy(Behaviour *behaviour);
    // Tears down before returning. Memory of something destroyed from inside a callback or routine
    // stays valid until that callback returns.
    static void DestroyImmediate(SceneObject *object);
    static void DestroyImmediate(Behaviour *behaviour);

    // Clones `source` and its subtree (names, active flags, positions, persistent flag excepted)
    // with copies of their behaviours, under `parent` or at the root of the active scene. The
    // clone's root is named like the source. Copies run their OnCreate/OnEnable as if added.
    // Throws ZemraException for a dead source or a behaviour type that cannot be copied.
    static SceneObject *Instantiate(const SceneObject *source, SceneObject *parent = nullptr);

    // Every live behaviour (inactive objects included), in creation order.
    static std::vector<Behaviour *> Behaviours();
    // The first live T anywhere (inactive objects included), in creation order; null when none.
    template <typename T> static T *FindBehaviour() {
        for (Behaviour *b : BehaviourList()) {
            if (!b || !b->IsAlive()) continue;
            if (auto *t = dynamic_cast<T *>(b)) return t;
        }
        return nullptr;
    }
    template <typename T> static std::vector<T *> FindBehaviours() {
        std::vector<T *> found;
        for (Behaviour *b : BehaviourList()) {
            if (!b || !b->IsAlive()) continue;
            if (auto *t = dynamic_cast<T *>(b)) found.push_back(t);
        }
        return found;
    }
    // Every live object, in creation order.
    static std::vector<SceneObject *> Objects();

private:
    // May hold null slots; read through FindBehaviour(s).
    static const std::vector<Behaviour *> &BehaviourList();
};

} // namespace zemra
