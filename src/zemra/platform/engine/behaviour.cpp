/*
 * Implements the part of a behaviour that scripts call: its enabled flag, its log name and the
 * routines it owns. StartRoutine moves a coroutine frame out of its task into a RoutineSlot, which
 * the frame's promise then points back to. A slot ends either through Stop, when the routine is
 * cancelled, or through FrameFinished, when it runs to its end. Enabling and disabling are passed
 * to EngineCore.
 */
#include "zemra/platform/engine/behaviour.h"

#include "zemra/base/type_name.h"
#include "zemra/platform/engine/detail/engine_core.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/tasks/dispatch_scope.h"

#include <algorithm>

namespace zemra {
namespace detail {

// Owns the frame of one routine of a behaviour.
class RoutineSlot final : public FrameOwner {
public:
    RoutineSlot(Behaviour *behaviour, PromiseBase *promise, RoutineId id)
        : id(id), _behaviour(behaviour), _promise(promise) {
        _promise->owner = this;
    }
    RoutineSlot(const RoutineSlot &) = delete;
    RoutineSlot &operator=(const RoutineSlot &) = delete;
    ~RoutineSlot() { Stop(); }

    // The frame never resumes again; it is freed once no callback or coroutine runs.
    void Stop() {
        if (!_promise) return;
        // Emptying the pointer first makes a second Stop, such as the destructor's, do nothing.
        PromiseBase *p = std::exchange(_promise, nullptr);
        p->owner = nullptr;
        p->stopped = true;
        auto frame = p->Frame();
        // The routine may be stopping itself, so destroying its frame at once could free code
        // still on the call stack.
        DispatchScope::ReleaseWhenIdle([frame] { frame.destroy(); });
    }

    void FrameFinished(PromiseBase &p) override {
        // Detached before anything else, so that the destructor run by RemoveRoutineSlot finds no
        // frame to free a second time.
        _promise = nullptr;
        p.owner = nullptr;
        if (p.exception) {
            p.exceptionObserved = true;
            LogConsole::Exception(p.exception, _behaviour->Describe());
        }
        p.Frame().destroy();
        _behaviour->RemoveRoutineSlot(this); // deletes this
    }

    void FrameDiscarded() override { _promise = nullptr; }

    const RoutineId id;

private:
    Behaviour *_behaviour;
    PromiseBase *_promise;
};

} // namespace detail

Behaviour::Behaviour() : _life(std::make_shared<bool>(true)) {}

// Defined here because destroying the routine list needs the complete RoutineSlot type.
Behaviour::~Behaviour() = default;

void Behaviour::OnCreate() {}
void Behaviour::OnEnable() {}
void Behaviour::OnFirstFrame() {}
void Behaviour::FixedUpdate() {}
void Behaviour::Update() {}
void Behaviour::LateUpdate() {}
void Behaviour::OnDisable() {}
void Behaviour::OnDestroy() {}

const std::string &Behaviour::Name() const {
    static const std::string none;
    return _object ? _object->Name() : none;
}

std::string Behaviour::Describe() const { return TypeName(*this) + " on " + Name(); }

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    // Without an object, or during destruction, only the flag changes and no callback follows.
    if (_object && !_destroying) detail::EngineCore::RefreshBehaviour(this);
}

RoutineId Behaviour::StartRoutine(Task<> routine) {
    if (!routine.Valid()) throw ZemraException("StartRoutine needs a routine (the task is empty)");
    if (!IsAlive()) {
        if (!routine.IsCompleted()) {
            // Stop it like the routines of a destroyed behaviour: it must not run on.
            detail::RoutineSlot(this, routine.TakeFrame(), 0).Stop();
        }
        throw ZemraException("StartRoutine on a destroyed behaviour: " + Describe());
    }
    if (routine.IsCompleted()) {
        if (auto e = routine.Exception()) LogConsole::Exception(e, Describe());
        return 0;
    }
    // Incremented before use, so the first id is 1 and 0 stays free to mean "none".
    RoutineId id = ++_lastRoutineId;
    _routines.push_back(std::make_unique<detail::RoutineSlot>(this, routine.TakeFrame(), id));
    return id;
}

void Behaviour::StopRoutine(RoutineId id) {
    auto it = std::find_if(_routines.begin(), _routines.end(), [id](const auto &s) { return s->id == id; });
    if (it == _routines.end()) return;
    // Taken out of the list before stopping, so the list no longer holds the slot when Stop runs.
    auto slot = std::move(*it);
    _routines.erase(it);
    slot->Stop();
}

void Behaviour::StopAllRoutines() {
    auto routines = std::move(_routines);
    _routines.clear();
    for (auto &slot : routines) slot->Stop();
}

void Behaviour::RemoveRoutineSlot(detail::RoutineSlot *slot) {
    auto it = std::find_if(_routines.begin(), _routines.end(), [slot](const auto &s) { return s.get() == slot; });
    if (it != _routines.end()) _routines.erase(it);
}

} // namespace zemra
