/*
 * Keeps the lists of behaviours and objects and carries both through creation, activation, cloning
 * and destruction. A behaviour enters its lists when it is added, gets OnCreate once its object is
 * active in the hierarchy, and follows later activity changes through RefreshBehaviour.
 * Destruction has two stages: RequestDestroy marks things dead at once and queues them, and
 * Teardown runs the callbacks, unlinks and frees. Everything works on the single EngineState,
 * where list slots are cleared rather than removed, so that indices stay valid until a compaction
 * renumbers them.
 */
#include "zemra/platform/engine/detail/engine_core.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/platform/tasks/dispatch_scope.h"
#include "zemra/platform/engine/detail/engine_state.h"
#include "zemra/platform/engine/log_console.h"

#include <algorithm>
#include <utility>

namespace zemra::detail {
namespace {


} // namespace

EngineState &TheEngineState() {
    static EngineState state;
    static const bool registered = ResetRegistry::Register("Engine", [] { EngineCore::FreeEverything(); });
    (void)registered;
    return state;
}

// ---- lists -------------------------------------------------------------------------------------

constexpr std::ptrdiff_t DeferredSlot = -2;

// For each list a behaviour's _listIndex holds its position, -1 when it is not listed, or
// DeferredSlot while it waits in `deferred`. Growing the list that RunPass is walking could move
// its storage from under the pass's raw pointers, hence the waiting; other lists can grow at once.
void EngineCore::Insert(int k, Behaviour *b) {
    auto &state = TheEngineState();
    if (state.passing == k) {
        b->_listIndex[k] = DeferredSlot;
        state.deferred.push_back(b);
        return;
    }
    b->_listIndex[k] = static_cast<std::ptrdiff_t>(state.lists[k].size());
    state.lists[k].push_back(b);
    // The flag kept on the behaviour is copied in, so a SetRunnable made while it was waiting is
    // not lost.
    state.runs[k].push_back(b->_runnable);
}

void EngineCore::Erase(int k, Behaviour *b) {
    auto &state = TheEngineState();
    auto i = b->_listIndex[k];
    // A behaviour still waiting has no slot to clear, but it must leave `deferred`, or the end of
    // the pass would insert a pointer to something already torn down.
    if (i == DeferredSlot) {
        std::erase(state.deferred, b);
        b->_listIndex[k] = -1;
        return;
    }
    if (i < 0) return;
    // Clearing the slot in place keeps the positions of all other behaviours, and any walk in
    // progress, valid.
    state.lists[k][static_cast<size_t>(i)] = nullptr;
    state.runs[k][static_cast<size_t>(i)] = 0;
    b->_listIndex[k] = -1;
    ++state.nulls[k];
    // Passes walk the lists by index during a frame; outside one they can shrink at once.
    if (!state.inFrame && state.nulls[k] > 64 && state.nulls[k] * 2 > state.lists[k].size()) Compact(k);
}

// Closes the gaps in place and keeps the order, so behaviours are still called in the order they
// were inserted. `out` never overtakes `i`, so no entry is overwritten before it is read. For
// example [A, null, B] becomes [A, B] and B's index drops from 2 to 1; without that update a later
// Erase would clear the wrong slot. `runs` has to move in step, since RunPass pairs the two arrays
// by index.
void EngineCore::Compact(int k) {
    auto &state = TheEngineState();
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
    auto &state = TheEngineState();
    if (state.objectNulls == 0) return;
    size_t out = 0;
    // Writing to the vector being iterated works here because writes land only on slots already
    // read and the size changes after the loop.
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

// Clears the object's slot and leaves the object itself alone; the index of -1 makes a second call
// do nothing.
void EngineCore::ForgetObject(SceneObject *o) {
    auto &state = TheEngineState();
    if (o->_index < 0) return;
    state.objects[static_cast<size_t>(o->_index)] = nullptr;
    o->_index = -1;
    ++state.objectNulls;
    // The same thresholds as in Erase: with 200 slots, 100 empty ones stay (200 is not above 200)
    // and the 101st triggers the compaction, while a list with 64 or fewer gaps is left as it is.
    // The cost of a compaction is thus spread over many removals.
    if (!state.inFrame && state.objectNulls > 64 && state.objectNulls * 2 > state.objects.size()) CompactObjects();
}

// Only the lists that RunPass walks consult these flags, so the other two are left out. A negative
// index means no slot yet; the value stored on the behaviour then reaches the list through Insert.
void EngineCore::SetRunnable(Behaviour *b, bool runnable) {
    b->_runnable = runnable;
    auto &state = TheEngineState();
    for (int k = FixedList; k <= LateList; ++k) {
        if (b->_listIndex[k] >= 0) state.runs[k][static_cast<size_t>(b->_listIndex[k])] = runnable;
    }
}

// Both lists can contain null slots, left by removals since the last compaction, and behaviours or
// objects already marked dead; a caller has to test each entry.
const std::vector<Behaviour *> &EngineCore::BehaviourList() { return TheEngineState().lists[AllList]; }
const std::vector<SceneObject *> &EngineCore::ObjectList() { return TheEngineState().objects; }

// ---- scenes ------------------------------------------------------------------------------------

const std::vector<SceneObject *> &EngineCore::Roots(int sceneId) { return TheEngineState().roots[sceneId]; }

void EngineCore::RemoveRoot(SceneObject *o) {
    auto &roots = TheEngineState().roots[o->_scene];
    auto it = std::find(roots.begin(), roots.end(), o);
    if (it != roots.end()) roots.erase(it);
}

// An object that was a root elsewhere must leave that list before this call: RemoveRoot finds the
// list through _scene, which is overwritten here.
void EngineCore::AddRoot(SceneObject *o, int sceneId) {
    SetSceneOfSubtree(o, sceneId);
    TheEngineState().roots[sceneId].push_back(o);
}

void EngineCore::SetSceneOfSubtree(SceneObject *o, int sceneId) {
    o->_scene = sceneId;
    for (SceneObject *c : o->_children) SetSceneOfSubtree(c, sceneId);
}

int EngineCore::ActiveScene() { return TheEngineState().activeScene; }
void EngineCore::SetActiveScene(int sceneId) { TheEngineState().activeScene = sceneId; }
int EngineCore::NewSceneId() { return TheEngineState().nextScene++; }
void EngineCore::ForgetScene(int sceneId) { TheEngineState().roots.erase(sceneId); }

// ---- objects and behaviours ---------------------------------------------------------------------

SceneObject *EngineCore::NewObject(std::string name, SceneObject *parent) {
    auto &state = TheEngineState();
    auto *o = new SceneObject(std::move(name));
    o->_index = static_cast<std::ptrdiff_t>(state.objects.size());
    state.objects.push_back(o);
    if (parent) {
        o->_parent = parent;
        o->_scene = parent->_scene;
        // A child starts with its parent's effective state, so adding a behaviour to it can run
        // callbacks straight away.
        o->_activeInHierarchy = parent->_activeInHierarchy;
        parent->_children.push_back(o);
    } else {
        AddRoot(o, state.activeScene);
    }
    return o;
}

// Takes ownership and may run OnCreate and OnEnable before it returns. The pass lists are chosen
// from _callbacks at this moment, so the mask must be set beforehand.
void EngineCore::AddBehaviour(SceneObject *object, std::unique_ptr<Behaviour> behaviour) {
    // Spans the whole call because RefreshBehaviour reads the behaviour again after OnCreate,
    // which may have destroyed it immediately.
    DispatchScope scope;
    Behaviour *b = behaviour.release();
    b->_object = object;
    object->_behaviours.push_back(b);
    Insert(AllList, b);
    if (b->_callbacks & FixedPass) Insert(FixedList, b);
    if (b->_callbacks & UpdatePass) Insert(UpdateList, b);
    if (b->_callbacks & LatePass) Insert(LateList, b);
    // Until RunFirstFrame takes it from this list the behaviour is not started, and its slots in
    // the pass lists stay switched off.
    Insert(FirstFrameList, b);
    RefreshBehaviour(b);
}

void EngineCore::Invoke(Behaviour *b, void (Behaviour::*callback)()) {
    DispatchScope scope; // the callback may free b; its memory lasts until this returns
    try {
        (b->*callback)();
    } catch (...) {
        LogConsole::Exception(std::current_exception(), b->Describe());
    }
}

// Brings a behaviour in line with its own flag and its object's activity, calling back only on a
// real change. Creation depends on the object alone: a disabled behaviour on an active object gets
// OnCreate but no OnEnable.
void EngineCore::RefreshBehaviour(Behaviour *b) {
    if (b->_destroying) return;
    SceneObject *o = b->_object;
    if (o->_activeInHierarchy && !b->_created) {
        // Set before the call, so a refresh triggered from inside OnCreate does not create it
        // twice and an OnCreate that throws is not run again.
        b->_created = true;
        Invoke(b, &Behaviour::OnCreate);
        if (b->_destroying) return;
    }
    // Worked out after OnCreate, which may have changed either flag; if a nested refresh has
    // already made the switch, the comparison below ends the matter.
    bool want = b->_enabled && o->_activeInHierarchy && b->_created;
    if (want == b->_activeEnabled) return;
    b->_activeEnabled = want;
    // On the first enabling _started is still false, so the passes wait for RunFirstFrame; when
    // enabled again later it runs at once. Doing this before the callback lets a change made
    // inside the callback have the last word.
    SetRunnable(b, want && b->_started);
    Invoke(b, want ? &Behaviour::OnEnable : &Behaviour::OnDisable);
}

// Works in two phases: first the flags of the whole subtree are settled without any callback, then
// the behaviours of the objects that changed are refreshed.
void EngineCore::RefreshSubtree(SceneObject *object) {
    DispatchScope scope;
    std::vector<SceneObject *> changed;
    auto walk = [&](auto &self, SceneObject *o) -> void {
        // Parents are visited before children, so the parent's flag read here is already the new
        // one. Switching a root off makes its child inactive too, although the child's own
        // _activeSelf stays true.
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
        // A copy, because a callback may add or remove behaviours on this object. One added
        // meanwhile is missing here but was already refreshed by AddBehaviour.
        std::vector<Behaviour *> behaviours = o->_behaviours;
        for (Behaviour *b : behaviours) {
            if (!b->_tornDown) RefreshBehaviour(b);
        }
    }
}

// Takes effect at once and without callbacks: a pass in progress skips the behaviour from here on,
// although its slots stay until Erase.
void EngineCore::MarkDead(Behaviour *b) {
    b->_destroying = true;
    SetRunnable(b, false);
    *b->_life = false;
}

// Marks the whole subtree dead now but queues only its top, since Teardown covers the descendants.
// OnDisable and OnDestroy do not run until then.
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
    TheEngineState().destroyQueue.push_back({object, nullptr});
}

void EngineCore::RequestDestroy(Behaviour *b) {
    if (b->_destroying) return;
    MarkDead(b);
    b->StopAllRoutines();
    b->_queued = true;
    TheEngineState().destroyQueue.push_back({nullptr, b});
}

void EngineCore::Unqueue(SceneObject *o) {
    if (!o->_queued) return;
    o->_queued = false;
    // Entries are blanked rather than erased because RunEndOfFrame may be walking the queue by
    // index; it passes over blank ones.
    for (auto &r : TheEngineState().destroyQueue) {
        if (r.object == o) r.object = nullptr;
    }
}

void EngineCore::Unqueue(Behaviour *b) {
    if (!b->_queued) return;
    b->_queued = false;
    for (auto &r : TheEngineState().destroyQueue) {
        if (r.behaviour == b) r.behaviour = nullptr;
    }
}

// The part of a behaviour's teardown after OnDisable: routines, lists, OnDestroy.
void EngineCore::FinishBehaviour(Behaviour *b) {
    // Set first, so that destroying the behaviour again from its own OnDestroy returns at
    // Teardown's guard.
    b->_tornDown = true;
    b->StopAllRoutines();
    for (int k = 0; k < ListCount; ++k) Erase(k, b);
    Unqueue(b);
    // OnDestroy is paired with OnCreate: a behaviour whose object was never active gets neither.
    if (b->_created) Invoke(b, &Behaviour::OnDestroy);
}

// Runs OnDisable if the behaviour was enabled, then the rest of the teardown, and leaves the
// freeing for later. The behaviour is still in its object's list while OnDestroy runs.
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
    // Callers further up the stack, such as Invoke or a pass, may still read the behaviour, so the
    // delete waits until no dispatch is under way.
    DispatchScope::ReleaseWhenIdle([b] { delete b; });
}

// Destroys a whole subtree in stages: OnDisable runs on every enabled behaviour in it before the
// first OnDestroy, so an OnDisable can still reach neighbours that have not been finished.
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
    Detach(object);
    // Marking all objects before any callback turns a nested immediate destroy of a descendant
    // into a no-op instead of a second teardown.
    for (SceneObject *o : subtree) o->_tornDown = true;
    for (SceneObject *o : subtree) {
        std::vector<Behaviour *> behaviours = o->_behaviours;
        for (Behaviour *b : behaviours) {
            // An earlier callback in this loop may have torn this behaviour down individually; the
            // copied list still names it.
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
        // A descendant may have been queued on its own before its ancestor was. Its entry has to
        // go, or the queue would later lead to freed memory.
        Unqueue(o);
        ForgetObject(o);
    }
    DispatchScope::ReleaseWhenIdle([object] { delete object; });
}

SceneObject *EngineCore::Clone(const SceneObject *source, SceneObject *parent) {
    if (!source || !source->IsAlive()) throw ZemraException("Instantiate needs a live scene object");
    if (parent) parent->CheckAlive("Instantiate");
    // The whole source is checked before anything is built, so a behaviour that cannot be copied
    // raises the exception without leaving a partial clone behind. Dying parts are ignored here
    // just as they are in the build.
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
            // These must be in place before AddBehaviour, which picks the lists from _callbacks;
            // carrying _clone over lets the copy be cloned in turn.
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
        // NewDormant filed the root under the active scene. It has to leave that list while _scene
        // still names it, before SetSceneOfSubtree changes the value.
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
    // Overrides what NewObject set, so the flag may disagree with _activeSelf until Wake's refresh
    // settles it. Behaviours added meanwhile are listed but not created.
    o->_activeInHierarchy = false;
    return o;
}

void EngineCore::Wake(SceneObject *root, bool activeSelf) {
    root->_activeSelf = activeSelf;
    RefreshSubtree(root);
}

// Leaves _scene and the activity flags as they were; the caller updates them after linking the
// object elsewhere.
void EngineCore::Detach(SceneObject *o) {
    if (o->_parent) {
        auto &siblings = o->_parent->_children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), o));
        o->_parent = nullptr;
    } else {
        RemoveRoot(o);
    }
}

void EngineCore::MoveRootToScene(SceneObject *root, int sceneId) {
    Detach(root);
    AddRoot(root, sceneId);
    // Losing a parent can change activity: an object with its own flag on under an inactive parent
    // becomes active as a root, and its behaviours are then created or enabled.
    RefreshSubtree(root);
}

void EngineCore::FreeEverything() {
    auto &state = TheEngineState();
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
        // The behaviours are already deleted and each child has its own turn in this loop, so the
        // links are dropped before the object goes.
        o->_behaviours.clear();
        o->_children.clear();
        delete o;
    }
    // Assigned into the same static object, so references to the state stay valid; the active
    // scene is 1 again and new ids start from 2.
    state = EngineState{};
}

} // namespace zemra::detail
