/*
 * Runs one frame at a time and forwards the public Engine calls to EngineCore. Step advances the
 * clocks, delivers finished work, then starts new behaviours, runs the fixed, update and late
 * passes, and finally carries out queued destroys and the scene hook. Exceptions from behaviours,
 * pumps and the hook are logged where they are caught, so one failure does not cut the frame
 * short. Pumps and the hook live outside EngineState and survive its reset.
 */
#include "zemra/platform/engine/engine.h"

#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/detail/engine_core.h"
#include "zemra/platform/engine/detail/engine_state.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/dispatch_scope.h"
#include "zemra/platform/tasks/frame_scheduler.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace zemra {
namespace detail {
namespace {

// At most this much scaled time is caught up with fixed steps in one frame; the rest is dropped.
constexpr float MaxFixedCatchUp = 1.0f / 3.0f;

struct Pump {
    std::string name;
    std::function<void()> run;
};

// Pumps and the scene manager's hook are registered once by their layers: never reset.
std::vector<std::shared_ptr<Pump>> &Pumps() {
    static std::vector<std::shared_ptr<Pump>> pumps;
    return pumps;
}
std::function<void()> &EndOfFrameHook() {
    static std::function<void()> hook;
    return hook;
}


// Call only from within a catch block: it picks up the exception being handled there.
void LogEscaped(const std::string &context) { LogConsole::Exception(std::current_exception(), context); }

// The task layer sits below the engine and logs through it.
const bool taskLogInstalled =
    (SetUnobservedExceptionSink([](const std::exception_ptr &e) { LogConsole::Exception(e, "task"); }), true);

} // namespace

void EngineCore::SetEndOfFrameHook(std::function<void()> hook) { EndOfFrameHook() = std::move(hook); }

// ---- the frame ---------------------------------------------------------------------------------

template <typename F> void EngineCore::RunPass(int k, F &&call) {
    auto &state = TheEngineState();
    state.passing = k;
    // Nothing reallocates the list during the pass: entries are only cleared in place.
    Behaviour *const *items = state.lists[k].data();
    // The flag is read afresh at each turn, so a behaviour disabled or destroyed by an earlier one
    // in the same pass is skipped.
    const uint8_t *runs = state.runs[k].data();
    const size_t n = state.lists[k].size();
    for (size_t i = 0; i < n; ++i) {
        if (!runs[i]) continue;
        Behaviour *b = items[i];
        try {
            call(b);
        } catch (...) {
            LogEscaped(b->Describe());
        }
    }
    // Cleared before the waiting behaviours are inserted, or Insert would defer them again. They
    // take part from the next walk of this list.
    state.passing = -1;
    auto deferred = std::move(state.deferred);
    state.deferred.clear();
    for (Behaviour *b : deferred) Insert(k, b);
}

void EngineCore::RunFirstFrame() {
    auto &list = TheEngineState().lists[FirstFrameList];
    // The size is read again each turn because OnFirstFrame may add behaviours; those that are
    // enabled start in this same loop. Inside a frame Erase only clears slots, so `i` stays right.
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour *b = list[i];
        if (!b || !b->_activeEnabled || b->_destroying) continue; // started once it is enabled
        Erase(FirstFrameList, b);
        b->_started = true;
        // Done before the callback, so a behaviour that disables itself in OnFirstFrame stays
        // switched off.
        SetRunnable(b, true);
        Invoke(b, &Behaviour::OnFirstFrame);
    }
}

void EngineCore::RunFixed() {
    auto &state = TheEngineState();
    const float step = Time::FixedDeltaTime();
    // With a step of 0.02 and a delta of 0.05 two steps run and 0.01 is carried into the next
    // frame. A delta of 1 second is cut to about 0.333, which gives 16 steps.
    state.fixedAccumulator += std::min(Time::DeltaTime(), MaxFixedCatchUp);
    // A tolerance keeps float sums of exact steps (3 x 0.02 = 0.06) from losing a step.
    while (state.fixedAccumulator + 1e-6f >= step) {
        state.fixedAccumulator -= step;
        RunPass(FixedList, [](Behaviour *b) { b->FixedUpdate(); });
    }
    // The tolerance can grant a step slightly early and leave a tiny negative remainder, which is
    // not carried over.
    if (state.fixedAccumulator < 0) state.fixedAccumulator = 0;
}

void EngineCore::RunEndOfFrame() {
    auto &queue = TheEngineState().destroyQueue;
    // Destroys requested by the teardowns themselves are handled in the same pass.
    for (size_t i = 0; i < queue.size(); ++i) {
        // Copied and blanked before the teardown, because a destroy requested by a callback may
        // grow the queue and move its storage.
        DestroyRequest r = queue[i];
        queue[i] = {};
        if (r.object) {
            // With the mark cleared, Unqueue inside Teardown returns without searching the queue
            // for this entry.
            r.object->_queued = false;
            Teardown(r.object);
        } else if (r.behaviour) {
            r.behaviour->_queued = false;
            Teardown(r.behaviour);
        }
    }
    queue.clear();
    // Runs after the queue is emptied, so destroys requested by the hook wait for the end of the
    // next frame.
    if (auto &hook = EndOfFrameHook()) {
        try {
            hook();
        } catch (...) {
            LogEscaped("scene loading");
        }
    }
}

void EngineCore::Step(float dt) {
    auto &state = TheEngineState();
    // Tested before the flag is set, so a nested call throws without ending the outer frame's
    // state.
    if (state.inFrame) throw ZemraException("Engine::Step called from inside a frame");
    state.inFrame = true;
    struct EndFrame {
        ~EndFrame() {
            // The flag is reset even when an exception leaves Step, and the lists are compacted
            // only now that nothing walks them.
            TheEngineState().inFrame = false;
            CompactAll();
        }
    };
    // Destruction order: the scope's deferred releases run after the lists are compacted.
    DispatchScope scope;
    EndFrame end;

    // Time goes first, since the scheduler and the debug lines are given the values it has just
    // computed.
    Time::AdvanceFrame(dt);
    FrameScheduler::AdvanceFrame(Time::DeltaTime());
    DebugLines::Prune(Time::ScaledTime());

    try {
        WorkerPool::DeliverCompleted();
    } catch (...) {
        LogEscaped("workers");
    }
    for (size_t i = 0; i < Pumps().size(); ++i) {
        // The shared pointer keeps the function alive while it runs, even if it removes itself.
        // Pumps added at the end run in this same frame.
        std::shared_ptr<Pump> pump = Pumps()[i]; // a pump may add or remove pumps
        try {
            pump->run();
        } catch (...) {
            LogEscaped(pump->name);
        }
    }
    // Starting comes before the passes, so a new behaviour gets its first updates in the frame it
    // starts. Scheduled work runs between Update and LateUpdate, and LateUpdate sees its results.
    RunFirstFrame();
    RunFixed();
    RunPass(UpdateList, [](Behaviour *b) { b->Update(); });
    FrameScheduler::Pump();
    RunPass(LateList, [](Behaviour *b) { b->LateUpdate(); });
    RunEndOfFrame();
}

void EngineCore::RegisterPump(std::string name, std::function<void()> pump) {
    Pumps().push_back(std::make_shared<Pump>(Pump{std::move(name), std::move(pump)}));
}

void EngineCore::RemovePump(const std::string &name) {
    std::erase_if(Pumps(), [&](const std::shared_ptr<Pump> &p) { return p->name == name; });
}

bool EngineCore::InFrame() { return TheEngineState().inFrame; }

} // namespace detail

// ---- Engine --------------------------------------------------------------------------------------

void Engine::Step(float dt) { detail::EngineCore::Step(dt); }
void Engine::RegisterCompletionPump(std::string name, std::function<void()> pump) {
    detail::EngineCore::RegisterPump(std::move(name), std::move(pump));
}
void Engine::RemoveCompletionPump(const std::string &name) { detail::EngineCore::RemovePump(name); }
bool Engine::InFrame() { return detail::EngineCore::InFrame(); }

// Takes effect at once for IsAlive, while the callbacks and the freeing wait for the end of the
// frame, or of the next one when called outside a frame.
void Engine::Destroy(SceneObject *object) {
    if (object && object->IsAlive()) detail::EngineCore::RequestDestroy(object);
}
void Engine::Destroy(Behaviour *behaviour) {
    if (behaviour && behaviour->IsAlive()) detail::EngineCore::RequestDestroy(behaviour);
}
// Does not test IsAlive: an object already marked by Destroy can still be torn down now, and
// Teardown then removes it from the queue.
void Engine::DestroyImmediate(SceneObject *object) {
    if (object) detail::EngineCore::Teardown(object);
}
void Engine::DestroyImmediate(Behaviour *behaviour) {
    if (behaviour) detail::EngineCore::Teardown(behaviour);
}

SceneObject *Engine::Instantiate(const SceneObject *source, SceneObject *parent) {
    return detail::EngineCore::Clone(source, parent);
}

// Returns a filtered copy, so a caller may create or destroy behaviours while looping over it. The
// pointers do not keep anything alive.
std::vector<Behaviour *> Engine::Behaviours() {
    std::vector<Behaviour *> live;
    for (Behaviour *b : BehaviourList()) {
        if (b && b->IsAlive()) live.push_back(b);
    }
    return live;
}

std::vector<SceneObject *> Engine::Objects() {
    std::vector<SceneObject *> live;
    for (SceneObject *o : detail::EngineCore::ObjectList()) {
        if (o && o->IsAlive()) live.push_back(o);
    }
    return live;
}

const std::vector<Behaviour *> &Engine::BehaviourList() { return detail::EngineCore::BehaviourList(); }

} // namespace zemra
