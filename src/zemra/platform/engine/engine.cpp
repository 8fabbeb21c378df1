#include "zemra/platform/engine/engine.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/platform/engine/debug_lines.h"
#include "zemra/platform/engine/detail/dispatch_scope.h"
#include "zemra/platform/engine/detail/engine_core.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/frame_scheduler.h"

#include <algorithm>
#include <map>
#include <utility>

namespace zemra {
namespace detail {
namespace {

enum ListKind { AllList = 0, FixedList = 1, UpdateList = 2, LateList = 3, FirstFrameList = 4, ListCount = 5 };

// At most this much scaled time is caught up with fixed steps in one frame; the rest is dropped.
constexpr float MaxFixedCatchUp = 1.0f / 3.0f;

struct DestroyRequest {
    SceneObject *object = nullptr;
    Behaviour *behaviour = nullptr;
};

struct State {
    std::vector<Behaviour *> lists[ListCount];
    // Beside each list, whether its entry runs: the passes test these without touching the
    // behaviours, whose memory only the call itself reads (as a plain loop of virtual calls does).
    std::vector<uint8_t> runs[ListCount];
    // While a pass walks its list, behaviours added to it wait here (they are not started anyway),
    // so that the walk can keep the list's storage in registers.
    int passing = -1;
    std::vector<Behaviour *> deferred;
    size_t nulls[ListCount] = {};
    std::vector<SceneObject *> objects;
    size_t objectNulls = 0;
    std::vector<DestroyRequest> destroyQueue;
    std::map<int, std::vector<SceneObject *>> roots;
    int activeScene = 1;
    int nextScene = 2;
    float fixedAccumulator = 0;
    bool inFrame = false;
};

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

State &S() {
    static State state;
    static const bool registered = ResetRegistry::Register("Engine", [] { EngineCore::FreeEverything(); });
    (void)registered;
    return state;
}

void LogEscaped(const std::string &context) { LogConsole::Exception(std::current_exception(), context); }

} // namespace

// ---- lists -------------------------------------------------------------------------------------

constexpr std::ptrdiff_t DeferredSlot = -2;

void EngineCore::Insert(int k, Behaviour *b) {
    auto &state = S();
    if (state.passing == k) {
        b->_listIndex[k] = DeferredSlot;
        state.deferred.push_back(b);
        return;
    }
    b->_listIndex[k] = static_cast<std::ptrdiff_t>(state.lists[k].size());
    state.lists[k].push_back(b);
    state.runs[k].push_back(b->_runnable);
}

void EngineCore::Erase(int k, Behaviour *b) {
    auto &state = S();
    auto i = b->_listIndex[k];
    if (i == DeferredSlot) {
        std::erase(state.deferred, b);
        b->_listIndex[k] = -1;
        return;
    }
    if (i < 0) return;
    state.lists[k][static_cast<size_t>(i)] = nullptr;
    state.runs[k][static_cast<size_t>(i)] = 0;
    b->_listIndex[k] = -1;
    ++state.nulls[k];
    // Passes walk the lists by index during a frame; outside one they can shrink at once.
    if (!state.inFrame && state.nulls[k] > 64 && state.nulls[k] * 2 > state.lists[k].size()) Compact(k);
}

void EngineCore::Compact(int k) {
    auto &state = S();
    if (state.nulls[k] == 0) return;
    auto &list = state.lists[k];
    auto &runs = state.runs[k];
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour *b = list[i];
        if (!b) continue;
        b->_listIndex[k] = static_cast<std::ptrdiff_t>(out);
        runs[out] = runs[i];
        list[out++] = b;
    }
    list.resize(out);
    runs.resize(out);
    state.nulls[k] = 0;
}

void EngineCore::CompactObjects() {
    auto &state = S();
    if (state.objectNulls == 0) return;
    size_t out = 0;
    for (SceneObject *o : state.objects) {
        if (!o) continue;
        o->_index = static_cast<std::ptrdiff_t>(out);
        state.objects[out++] = o;
    }
    state.objects.resize(out);
    state.objectNulls = 0;
}

void EngineCore::CompactAll() {
    for (int k = 0; k < ListCount; ++k) Compact(k);
    CompactObjects();
}

void EngineCore::ForgetObject(SceneObject *o) {
    auto &state = S();
    if (o->_index < 0) return;
    state.objects[static_cast<size_t>(o->_index)] = nullptr;
    o->_index = -1;
    ++state.objectNulls;
    if (!state.inFrame && state.objectNulls > 64 && state.objectNulls * 2 > state.objects.size()) CompactObjects();
}

void EngineCore::SetRunnable(Behaviour *b, bool runnable) {
    b->_runnable = runnable;
    auto &state = S();
    for (int k = FixedList; k <= LateList; ++k) {
        if (b->_listIndex[k] >= 0) state.runs[k][static_cast<size_t>(b->_listIndex[k])] = runnable;
    }
}

const std::vector<Behaviour *> &EngineCore::BehaviourList() { return S().lists[AllList]; }
const std::vector<SceneObject *> &EngineCore::ObjectList() { return S().objects; }

// ---- scenes ------------------------------------------------------------------------------------

const std::vector<SceneObject *> &EngineCore::Roots(int sceneId) { return S().roots[sceneId]; }

void EngineCore::RemoveRoot(SceneObject *o) {
    auto &roots = S().roots[o->_scene];
    auto it = std::find(roots.begin(), roots.end(), o);
    if (it != roots.end()) roots.erase(it);
}

void EngineCore::AddRoot(SceneObject *o, int sceneId) {
    SetSceneOfSubtree(o, sceneId);
    S().roots[sceneId].push_back(o);
}

void EngineCore::SetSceneOfSubtree(SceneObject *o, int sceneId) {
    o->_scene = sceneId;
    for (SceneObject *c : o->_children) SetSceneOfSubtree(c, sceneId);
}

int EngineCore::ActiveScene() { return S().activeScene; }
void EngineCore::SetActiveScene(int sceneId) { S().activeScene = sceneId; }
int EngineCore::NewSceneId() { return S().nextScene++; }
void EngineCore::ForgetScene(int sceneId) { S().roots.erase(sceneId); }
void EngineCore::SetEndOfFrameHook(std::function<void()> hook) { EndOfFrameHook() = std::move(hook); }

// ---- objects and behaviours ---------------------------------------------------------------------

SceneObject *EngineCore::NewObject(std::string name, SceneObject *parent) {
    auto &state = S();
    auto *o = new SceneObject(std::move(name));
    o->_index = static_cast<std::ptrdiff_t>(state.objects.size());
    state.objects.push_back(o);
    if (parent) {
        o->_parent = parent;
        o->_scene = parent->_scene;
        o->_activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(o);
    } else {
        AddRoot(o, state.activeScene);
    }
    return o;
}

void EngineCore::AddBehaviour(SceneObject *object, std::unique_ptr<Behaviour> behaviour) {
    DispatchScope scope;
    Behaviour *b = behaviour.release();
    b->_object = object;
    object->_behaviours.push_back(b);
    Insert(AllList, b);
    if (b->_callbacks & FixedPass) Insert(FixedList, b);
    if (b->_callbacks & UpdatePass) Insert(UpdateList, b);
    if (b->_callbacks & LatePass) Insert(LateList, b);
    Insert(FirstFrameList, b);
    RefreshBehaviour(b);
}

void EngineCore::Invoke(Behaviour *b, void (Behaviour::*callback)()) {
    DispatchScope scope; // the callback may free b; its memory lasts until this returns
    try {
        (b->*callback)();
    } catch (...) {
        LogEscaped(b->Describe());
    }
}

void EngineCore::RefreshBehaviour(Behaviour *b) {
    if (b->_destroying) return;
    SceneObject *o = b->_object;
    if (o->_activeInHierarchy && !b->_created) {
        b->_created = true;
        Invoke(b, &Behaviour::OnCreate);
        if (b->_destroying) return;
    }
    bool want = b->_enabled && o->_activeInHierarchy && b->_created;
    if (want == b->_activeEnabled) return;
    b->_activeEnabled = want;
    SetRunnable(b, want && b->_started);
    Invoke(b, want ? &Behaviour::OnEnable : &Behaviour::OnDisable);
}

void EngineCore::RefreshSubtree(SceneObject *object) {
    DispatchScope scope;
    std::vector<SceneObject *> changed;
    auto walk = [&](auto &self, SceneObject *o) -> void {
        bool active = o->_activeSelf && (!o->_parent || o->_parent->_activeInHierarchy);
        if (active != o->_activeInHierarchy) {
            o->_activeInHierarchy = active;
            changed.push_back(o);
        }
        for (SceneObject *c : o->_children) self(self, c);
    };
    walk(walk, object);
    // Callbacks may change the tree: work from the list taken before them, skipping the dead.
    for (SceneObject *o : changed) {
        if (o->_destroying) continue;
        std::vector<Behaviour *> behaviours = o->_behaviours;
        for (Behaviour *b : behaviours) {
            if (!b->_tornDown) RefreshBehaviour(b);
        }
    }
}

void EngineCore::MarkDead(Behaviour *b) {
    b->_destroying = true;
    SetRunnable(b, false);
    *b->_life = false;
}

void EngineCore::RequestDestroy(SceneObject *object) {
    if (object->_destroying) return;
    auto mark = [](auto &self, SceneObject *o) -> void {
        o->_destroying = true;
        *o->_life = false;
        for (Behaviour *b : o->_behaviours) {
            MarkDead(b);
            b->StopAllRoutines();
        }
        for (SceneObject *c : o->_children) self(self, c);
    };
    mark(mark, object);
    object->_queued = true;
    S().destroyQueue.push_back({object, nullptr});
}

void EngineCore::RequestDestroy(Behaviour *b) {
    if (b->_destroying) return;
    MarkDead(b);
    b->StopAllRoutines();
    b->_queued = true;
    S().destroyQueue.push_back({nullptr, b});
}

void EngineCore::Unqueue(SceneObject *o) {
    if (!o->_queued) return;
    o->_queued = false;
    for (auto &r : S().destroyQueue) {
        if (r.object == o) r.object = nullptr;
    }
}

void EngineCore::Unqueue(Behaviour *b) {
    if (!b->_queued) return;
    b->_queued = false;
    for (auto &r : S().destroyQueue) {
        if (r.behaviour == b) r.behaviour = nullptr;
    }
}

// The part of a behaviour's teardown after OnDisable: routines, lists, OnDestroy.
void EngineCore::FinishBehaviour(Behaviour *b) {
    b->_tornDown = true;
    b->StopAllRoutines();
    for (int k = 0; k < ListCount; ++k) Erase(k, b);
    Unqueue(b);
    if (b->_created) Invoke(b, &Behaviour::OnDestroy);
}

void EngineCore::Teardown(Behaviour *b) {
    if (b->_tornDown) return;
    DispatchScope scope;
    MarkDead(b);
    if (b->_activeEnabled) {
        b->_activeEnabled = false;
        Invoke(b, &Behaviour::OnDisable);
    }
    FinishBehaviour(b);
    auto &list = b->_object->_behaviours;
    auto it = std::find(list.begin(), list.end(), b);
    if (it != list.end()) list.erase(it);
    DispatchScope::ReleaseWhenIdle([b] { delete b; });
}

void EngineCore::Teardown(SceneObject *object) {
    if (object->_tornDown) return;
    DispatchScope scope;
    RequestDestroy(object); // marks the subtree dead (no-op when already marked)
    Unqueue(object);
    std::vector<SceneObject *> subtree;
    auto collect = [&](auto &self, SceneObject *o) -> void {
        subtree.push_back(o);
        for (SceneObject *c : o->_children) self(self, c);
    };
    collect(collect, object);
    if (object->_parent) {
        auto &siblings = object->_parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), object));
        object->_parent = nullptr;
    } else {
        RemoveRoot(object);
    }
    for (SceneObject *o : subtree) o->_tornDown = true;
    for (SceneObject *o : subtree) {
        std::vector<Behaviour *> behaviours = o->_behaviours;
        for (Behaviour *b : behaviours) {
            if (b->_tornDown || !b->_activeEnabled) continue;
            b->_activeEnabled = false;
            Invoke(b, &Behaviour::OnDisable);
        }
    }
    for (SceneObject *o : subtree) {
        std::vector<Behaviour *> behaviours = o->_behaviours;
        for (Behaviour *b : behaviours) {
            if (!b->_tornDown) FinishBehaviour(b);
        }
    }
    for (SceneObject *o : subtree) {
        Unqueue(o);
        ForgetObject(o);
    }
    DispatchScope::ReleaseWhenIdle([object] { delete object; });
}

SceneObject *EngineCore::Clone(const SceneObject *source, SceneObject *parent) {
    if (!source || !source->IsAlive()) throw ZemraException("Instantiate needs a live scene object");
    if (parent) parent->CheckAlive("Instantiate");
    auto check = [](auto &self, const SceneObject *o) -> void {
        for (Behaviour *b : o->_behaviours) {
            if (!b->_destroying && !b->_clone)
                throw ZemraException("Instantiate cannot copy behaviour " + TypeName(*b) + " of '" + o->_name + "'");
        }
        for (SceneObject *c : o->_children) {
            if (!c->_destroying) self(self, c);
        }
    };
    check(check, source);

    DispatchScope scope;
    // Built as a dormant root, so that no callback sees a half-built copy and a parent inside the
    // source's own subtree does not grow the tree being copied; moved under `parent` at the end.
    SceneObject *root = NewDormant(source->_name, nullptr, false);
    auto build = [](auto &self, const SceneObject *from, SceneObject *to) -> void {
        to->_localPosition = from->_localPosition;
        to->_localScale = from->_localScale;
        for (Behaviour *b : from->_behaviours) {
            if (b->_destroying) continue;
            std::unique_ptr<Behaviour> copy(b->_clone(*b));
            copy->_clone = b->_clone;
            copy->_callbacks = b->_callbacks;
            copy->_enabled = b->_enabled;
            AddBehaviour(to, std::move(copy));
        }
        for (SceneObject *c : from->_children) {
            if (c->_destroying) continue;
            self(self, c, NewDormant(c->_name, to, c->_activeSelf));
        }
    };
    build(build, source, root);
    if (parent) {
        RemoveRoot(root);
        root->_parent = parent;
        parent->_children.push_back(root);
        SetSceneOfSubtree(root, parent->_scene);
    }
    Wake(root, source->_activeSelf);
    return root;
}

SceneObject *EngineCore::NewDormant(std::string name, SceneObject *parent, bool activeSelf) {
    SceneObject *o = NewObject(std::move(name), parent);
    o->_activeSelf = activeSelf;
    o->_activeInHierarchy = false;
    return o;
}

void EngineCore::Wake(SceneObject *root, bool activeSelf) {
    root->_activeSelf = activeSelf;
    RefreshSubtree(root);
}

void EngineCore::MoveRootToScene(SceneObject *root, int sceneId) {
    if (root->_parent) {
        auto &siblings = root->_parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), root));
        root->_parent = nullptr;
    } else {
        RemoveRoot(root);
    }
    AddRoot(root, sceneId);
    RefreshSubtree(root);
}

// ---- the frame ---------------------------------------------------------------------------------

template <typename F> void EngineCore::RunPass(int k, F &&call) {
    auto &state = S();
    state.passing = k;
    // Nothing reallocates the list during the pass: entries are only cleared in place.
    Behaviour *const *items = state.lists[k].data();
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
    state.passing = -1;
    auto deferred = std::move(state.deferred);
    state.deferred.clear();
    for (Behaviour *b : deferred) Insert(k, b);
}

void EngineCore::RunFirstFrame() {
    auto &list = S().lists[FirstFrameList];
    for (size_t i = 0; i < list.size(); ++i) {
        Behaviour *b = list[i];
        if (!b || !b->_activeEnabled || b->_destroying) continue; // started once it is enabled
        Erase(FirstFrameList, b);
        b->_started = true;
        SetRunnable(b, true);
        Invoke(b, &Behaviour::OnFirstFrame);
    }
}

void EngineCore::RunFixed() {
    auto &state = S();
    const float step = Time::FixedDeltaTime();
    state.fixedAccumulator += std::min(Time::DeltaTime(), MaxFixedCatchUp);
    // A tolerance keeps float sums of exact steps (3 x 0.02 = 0.06) from losing a step.
    while (state.fixedAccumulator + 1e-6f >= step) {
        state.fixedAccumulator -= step;
        RunPass(FixedList, [](Behaviour *b) { b->FixedUpdate(); });
    }
    if (state.fixedAccumulator < 0) state.fixedAccumulator = 0;
}

void EngineCore::RunEndOfFrame() {
    auto &queue = S().destroyQueue;
    // Destroys requested by the teardowns themselves are handled in the same pass.
    for (size_t i = 0; i < queue.size(); ++i) {
        DestroyRequest r = queue[i];
        queue[i] = {};
        if (r.object) {
            r.object->_queued = false;
            Teardown(r.object);
        } else if (r.behaviour) {
            r.behaviour->_queued = false;
            Teardown(r.behaviour);
        }
    }
    queue.clear();
    if (auto &hook = EndOfFrameHook()) {
        try {
            hook();
        } catch (...) {
            LogEscaped("scene loading");
        }
    }
}

void EngineCore::Step(float dt) {
    auto &state = S();
    if (state.inFrame) throw ZemraException("Engine::Step called from inside a frame");
    state.inFrame = true;
    struct EndFrame {
        ~EndFrame() {
            S().inFrame = false;
            CompactAll();
        }
    };
    // Destruction order: the scope's deferred releases run after the lists are compacted.
    DispatchScope scope;
    EndFrame end;

    Time::AdvanceFrame(dt);
    FrameScheduler::AdvanceClock(Time::DeltaTime());
    DebugLines::Prune(Time::ScaledTime());

    for (size_t i = 0; i < Pumps().size(); ++i) {
        std::shared_ptr<Pump> pump = Pumps()[i]; // a pump may add or remove pumps
        try {
            pump->run();
        } catch (...) {
            LogEscaped(pump->name);
        }
    }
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

bool EngineCore::InFrame() { return S().inFrame; }

void EngineCore::FreeEverything() {
    auto &state = S();
    // No callbacks: the layers above are being reset too. Routines go first (their frames may
    // hold handles to behaviours), then behaviours, then objects.
    for (Behaviour *b : state.lists[AllList]) {
        if (b) b->StopAllRoutines();
    }
    for (Behaviour *b : state.lists[AllList]) {
        if (!b) continue;
        *b->_life = false;
        delete b;
    }
    for (SceneObject *o : state.objects) {
        if (!o) continue;
        *o->_life = false;
        o->_behaviours.clear();
        o->_children.clear();
        delete o;
    }
    state = State{};
}

} // namespace detail

// ---- Engine --------------------------------------------------------------------------------------

void Engine::Step(float dt) { detail::EngineCore::Step(dt); }
void Engine::RegisterCompletionPump(std::string name, std::function<void()> pump) {
    detail::EngineCore::RegisterPump(std::move(name), std::move(pump));
}
void Engine::RemoveCompletionPump(const std::string &name) { detail::EngineCore::RemovePump(name); }
bool Engine::InFrame() { return detail::EngineCore::InFrame(); }

void Engine::Destroy(SceneObject *object) {
    if (object && object->IsAlive()) detail::EngineCore::RequestDestroy(object);
}
void Engine::Destroy(Behaviour *behaviour) {
    if (behaviour && behaviour->IsAlive()) detail::EngineCore::RequestDestroy(behaviour);
}
void Engine::DestroyImmediate(SceneObject *object) {
    if (object) detail::EngineCore::Teardown(object);
}
void Engine::DestroyImmediate(Behaviour *behaviour) {
    if (behaviour) detail::EngineCore::Teardown(behaviour);
}

SceneObject *Engine::Instantiate(const SceneObject *source, SceneObject *parent) {
    return detail::EngineCore::Clone(source, parent);
}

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
