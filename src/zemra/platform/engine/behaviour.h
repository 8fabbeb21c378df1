// Behaviour: the base class of script components attached to a SceneObject, with the engine's
// callbacks (creation, enable, first frame, fixed/every-frame/late updates, disable, destroy) and the
// per-frame routines that stop with it. Owned by its object; main thread only; escaping exceptions
// are logged naming the behaviour. The exact order is documented above the class.
#pragma once

#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/tasks/task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class SceneObject;
class Engine;

namespace detail {
class RoutineSlot;
class EngineCore;
struct BehaviourAccess;
} // namespace detail

// Identifies a routine started on a behaviour; 0 is "none".
using RoutineId = uint64_t;

// The engine calls a behaviour's callbacks in this order (engine.h gives the frame's phases):
//   OnCreate   inside AddBehaviour when the object is active in the hierarchy, else when it first
//              becomes active (exactly once);
//   OnEnable   after OnCreate, and whenever the behaviour becomes enabled on an active object;
//   OnFirstFrame  once, in the first frame step after the behaviour is enabled and active, before
//              its first Update;
//   FixedUpdate / Update / LateUpdate  each frame while enabled on an active object (fixed updates
//              zero or more times, on the fixed step);
//   OnDisable  when it stops being enabled-and-active, including just before destruction;
//   OnDestroy  when it or its object is torn down (only if OnCreate ran).
// An exception escaping a callback is caught, logged as an exception entry naming the behaviour
// ("Type on ObjectName"), and the engine goes on. Routines (StartRoutine) are Task<> coroutines owned
// by the behaviour: they keep running while it is disabled or its object inactive, and stop, without
// running further, when it is destroyed (a task a routine was awaiting is not stopped: it runs on
// detached). Owned by its object; hold a WeakHandle across frames. Main thread only.
class Behaviour {
public:
    virtual ~Behaviour();
    Behaviour &operator=(const Behaviour &) = delete;

    // The object this behaviour is attached to (valid while the behaviour's memory is).
    SceneObject *Object() const { return _object; }
    // The object's name.
    const std::string &Name() const;

    bool Enabled() const { return _enabled; }
    // Enabling runs OnEnable (and OnCreate first if needed) at once when the object is active; disabling runs
    // OnDisable.
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not destroyed.
    bool IsActiveAndEnabled() const { return _activeEnabled && !_destroying; }
    // False from the moment it (or its object) is destroyed.
    bool IsAlive() const { return *_life; }
    std::shared_ptr<const bool> LifeToken() const { return _life; }

    // Takes over a started routine (a Task<> that already ran up to its first wait). A routine that
    // already finished is not kept (its exception, if any, is logged now). Throws ZemraException
    // when this behaviour is destroyed (the routine is then stopped). A routine that throws ends;
    // its exception is logged naming this behaviour.
    RoutineId StartRoutine(Task<> routine);
    // Stops a routine of this behaviour (no-op for an unknown or finished one). A routine stopped
    // while it runs finishes its current step and never resumes.
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    size_t RoutineCount() const { return _routines.size(); }

    // The text logs use to name this behaviour: "Type on ObjectName".
    std::string Describe() const;

    // Callbacks; the defaults do nothing. Behaviours that do not override Update, LateUpdate or
    // FixedUpdate cost nothing in those passes.
    // (Defined out of line: the frame loop's calls stay plain virtual calls.)
    virtual void OnCreate();
    virtual void OnEnable();
    virtual void OnFirstFrame();
    virtual void FixedUpdate();
    virtual void Update();
    virtual void LateUpdate();
    virtual void OnDisable();
    virtual void OnDestroy();

protected:
    Behaviour();
    // Copies made by SceneObject instantiation copy the derived class's fields only; the engine
    // state of the copy is fresh.
    Behaviour(const Behaviour &) : Behaviour() {}

private:
    friend class SceneObject;
    friend class detail::EngineCore;
    friend class detail::RoutineSlot;
    friend struct detail::BehaviourAccess;
    void RemoveRoutineSlot(detail::RoutineSlot *slot);

    bool _runnable = false; // _activeEnabled && _started (the update passes keep a copy beside their lists)
    bool _enabled = true;
    bool _created = false;
    bool _started = false;
    bool _activeEnabled = false;
    bool _destroying = false;
    bool _tornDown = false;
    bool _queued = false;   // in the end-of-frame destroy queue
    uint8_t _callbacks = 0; // which of the fixed, update and late passes it takes part in
    SceneObject *_object = nullptr;
    std::shared_ptr<bool> _life;
    std::vector<std::unique_ptr<detail::RoutineSlot>> _routines;
    Behaviour *(*_clone)(const Behaviour &) = nullptr;
    // Slots in the engine's lists: all, fixed, update, late, waiting for the first frame.
    std::ptrdiff_t _listIndex[5] = {-1, -1, -1, -1, -1};
    RoutineId _lastRoutineId = 0;
};

namespace detail {

enum : uint8_t { FixedPass = 1, UpdatePass = 2, LatePass = 4 };

// Whether T (or a class between it and Behaviour) declares the callback. An override the engine
// cannot see (private, or overloaded) counts as declared, so it is never skipped.
template <typename T> constexpr uint8_t CallbackPasses() {
    uint8_t passes = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) passes |= FixedPass;
    } else {
        passes |= FixedPass;
    }
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) passes |= UpdatePass;
    } else {
        passes |= UpdatePass;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) passes |= LatePass;
    } else {
        passes |= LatePass;
    }
    return passes;
}

template <typename T> Behaviour *CloneBehaviour(const Behaviour &source) {
    return new T(static_cast<const T &>(source));
}

struct BehaviourAccess {
    template <typename T> static void Prepare(Behaviour &b) {
        b._callbacks = CallbackPasses<T>();
        if constexpr (std::is_copy_constructible_v<T>) b._clone = &CloneBehaviour<T>;
    }
};

} // namespace detail

} // namespace zemra
