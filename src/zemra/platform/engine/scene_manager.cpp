/*
 * Loads and unloads scenes in two stages. LoadScene turns a description into unattached behaviours
 * and checks its references at once, so mistakes throw to the caller; the result is then queued.
 * RunDue, the end-of-frame hook, carries out queued requests on a later frame: it unloads old
 * scenes if asked, builds the objects dormant, binds references, wakes the roots and completes the
 * operation. Instantiate goes through the same steps immediately for one object. The scene list,
 * queue, registered descriptions and listeners share one State, which a registered reset replaces.
 */
#include "zemra/platform/engine/scene_manager.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/data_node.h"
#include "zemra/platform/engine/detail/engine_core.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/tasks/dispatch_scope.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace zemra {

namespace detail {
struct SceneOperationAccess {
    static void Complete(SceneOperation &op, const Scene &scene) { op.Complete(scene); }
};
} // namespace detail

namespace {

using detail::EngineCore;

// Id 0 is kept free: Scene::IsLoaded treats it as no scene, and a Pending with unloadId 0 is a
// load.
constexpr int PersistentSceneId = -1;
constexpr int FirstSceneId = 1; // the engine's initial active scene

// A description checked and turned into unattached behaviours, ready to build.
struct PreparedObject {
    std::string name;
    bool active = true;
    bool persistent = false;
    Vec3 position, scale;
    // Owned here until Build hands them to a scene object. Moving the PreparedObject or its
    // Pending leaves the behaviours at the same heap addresses.
    std::vector<std::unique_ptr<Behaviour>> behaviours;
    std::vector<PreparedObject> children;
};

// A reference field met while preparing, with the place to name in errors.
struct SceneReference {
    BehaviourTypes::PendingReference pending;
    std::string where; // "Scene 'Launch', object 'Canvas': "
};

// One queued request. A load fills mode, objects and references; an unload sets just unloadId and
// the name, which is used if the scene has gone by the time it runs.
struct Pending {
    std::shared_ptr<SceneOperation> operation;
    std::vector<SceneReference> references;
    int requestedFrame = 0;
    LoadSceneMode mode = LoadSceneMode::Single;
    std::string name;
    std::vector<PreparedObject> objects;
    int unloadId = 0; // non-zero: an unload
};

struct State {
    std::vector<Scene> loaded{Scene{FirstSceneId, "Untitled"}};
    std::vector<Pending> pending;
    std::map<std::string, SceneDescription> registered;
    std::vector<std::pair<int, std::function<void(const Scene &)>>> listeners;
    int nextListener = 1;
};

void RunDue();

// The first call installs the end-of-frame hook and the reset. Queue goes through here, so the
// hook is in place before any request can wait for it. A reset drops queued requests without
// completing them and restarts listener ids at 1.
State &TheState() {
    static State state;
    static const bool registered = [] {
        EngineCore::SetEndOfFrameHook(RunDue);
        return ResetRegistry::Register("SceneManager", [] { state = State{}; });
    }();
    (void)registered;
    return state;
}

// `origin` starts the error messages: "Scene 'Launch'".
PreparedObject Prepare(const ObjectDescription &d, const std::string &origin, const std::string &path,
                       std::vector<SceneReference> &references) {
    PreparedObject o{d.name, d.active, d.persistent, d.position, d.scale, {}, {}};
    // Path of names from the root, such as "Canvas/Panel", used in error messages.
    std::string here = path.empty() ? d.name : path + "/" + d.name;
    for (const auto &b : d.behaviours) {
        std::string where = origin + ", object '" + here + "': ";
        nlohmann::ordered_json fields; // the document type DataNode reads
        if (!b.fields.empty()) {
            fields = nlohmann::ordered_json::parse(b.fields, nullptr, false);
            if (fields.is_discarded()) throw ZemraException(where + "fields of " + b.type + " are not JSON");
        }
        try {
            DataNode node(&fields, b.type);
            std::vector<BehaviourTypes::PendingReference> found;
            // Create reports reference fields instead of resolving them, since their targets may
            // be objects not prepared yet. They are collected for the whole description and bound
            // after Build.
            auto behaviour = BehaviourTypes::Create(b.type, b.fields.empty() ? nullptr : &node, &found);
            for (auto &f : found) references.push_back({std::move(f), where});
            behaviour->SetEnabled(b.enabled);
            o.behaviours.push_back(std::move(behaviour));
        } catch (const ZemraException &e) {
            // Adds the scene and object to the message, so the caller learns which behaviour
            // failed.
            throw ZemraException(where + e.what());
        }
    }
    for (const auto &c : d.children) o.children.push_back(Prepare(c, origin, here, references));
    return o;
}

// The prepared object at a path of names from one of `roots`, or null.
const PreparedObject *FindPrepared(const std::vector<PreparedObject> &roots, const std::string &path) {
    for (const auto &root : roots) {
        const PreparedObject *at = &root;
        size_t start = 0, end = path.find('/');
        // For "Canvas/Panel/Title" the roots are compared with "Canvas", then the loop looks for
        // "Panel" and "Title" below. If the descent fails, the next root of the same name is
        // tried; among children, the first one with a matching name is followed and its siblings
        // are not tried.
        if (path.substr(0, end) != root.name) continue;
        while (at && end != std::string::npos) {
            start = end + 1;
            end = path.find('/', start);
            std::string name = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const PreparedObject *next = nullptr;
            for (const auto &c : at->children) {
                if (c.name == name) {
                    next = &c;
                    break;
                }
            }
            at = next;
        }
        if (at) return at;
    }
    return nullptr;
}

// Every reference must lead to an object (of the description, else a live one) of the right kind
// before anything is built.
void CheckReferences(const std::vector<SceneReference> &references, const std::vector<PreparedObject> &roots) {
    for (const auto &r : references) {
        std::vector<Behaviour *> behaviours;
        // The description wins over live objects, in the same order as FindBuilt uses later, so a
        // path that exists in both leads to the new object.
        if (const PreparedObject *p = FindPrepared(roots, r.pending.path)) {
            for (const auto &b : p->behaviours) behaviours.push_back(b.get());
        } else if (SceneObject *live = BehaviourTypes::FindLive(r.pending.path)) {
            behaviours = live->Behaviours();
        } else {
            throw ZemraException(r.where + BehaviourTypes::Describe(r.pending, "no object at '" + r.pending.path + "'"));
        }
        if (!BehaviourTypes::Satisfies(r.pending, behaviours))
            throw ZemraException(r.where + BehaviourTypes::Describe(r.pending, "'" + r.pending.path + "' has no " +
                                                                                r.pending.reference->targetType));
    }
}

// The object a reference names once the objects exist: among `built` first, then the live ones.
SceneObject *FindBuilt(const std::vector<SceneObject *> &built, const std::string &path) {
    if (SceneObject *found = BehaviourTypes::FindPath(built, path)) return found;
    return BehaviourTypes::FindLive(path);
}

void BindReferences(const std::vector<SceneReference> &references, const std::vector<SceneObject *> &built) {
    for (const auto &r : references) {
        SceneObject *target = FindBuilt(built, r.pending.path);
        // A live target that passed CheckReferences can be destroyed before a queued load runs.
        // That is logged, bind receives null and the load goes on.
        if (!target) LogConsole::Error(r.where + BehaviourTypes::Describe(r.pending, "'" + r.pending.path + "' is gone"));
        r.pending.reference->bind(*r.pending.owner, target);
    }
}

// Moves the behaviours out of p, so a prepared object can be built once. Names and active flags
// stay usable, and the callers still read the root's active flag when waking it.
void Build(PreparedObject &p, SceneObject *o) {
    o->SetLocalPosition(p.position);
    o->SetLocalScale(p.scale);
    if (p.persistent) o->MarkPersistent();
    for (auto &b : p.behaviours) EngineCore::AddBehaviour(o, std::move(b));
    for (auto &c : p.children) Build(c, EngineCore::NewDormant(c.name, o, c.active));
}

void Notify(const Scene &scene) {
    auto listeners = TheState().listeners; // a listener may remove itself or others
    for (auto &[id, listener] : listeners) {
        auto &now = TheState().listeners;
        // Skips a listener that an earlier one removed during this round. One added during the
        // round is not in the copy and first hears of the next unload.
        if (std::none_of(now.begin(), now.end(), [id = id](const auto &l) { return l.first == id; })) continue;
        try {
            listener(scene);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "scene unloaded listener");
        }
    }
}

// The topmost persistent objects under a non-persistent root.
void CollectPersistent(SceneObject *o, std::vector<SceneObject *> &out) {
    // Does not descend into a persistent object: with A persistent and B persistent below it, the
    // list holds A alone, and B stays under A.
    for (SceneObject *c : o->Children()) {
        if (c->IsPersistent())
            out.push_back(c);
        else
            CollectPersistent(c, out);
    }
}

// Creates the list entry on first need, so LoadedScenes() shows no persistent scene until an
// object has had to be kept.
void EnsurePersistentScene() {
    auto &loaded = TheState().loaded;
    if (std::none_of(loaded.begin(), loaded.end(), [](const Scene &s) { return s.id == PersistentSceneId; }))
        loaded.push_back(Scene{PersistentSceneId, "Persistent"});
}

void DestroyRoots(int sceneId, bool keepPersistent) {
    // A copy, because the loop destroys and moves roots. Destroying one may also take others with
    // it, hence the IsAlive check.
    auto roots = EngineCore::Roots(sceneId);
    for (SceneObject *root : roots) {
        if (!root->IsAlive()) continue;
        // True for the scenes replaced by a Single load; an explicit unload passes false and
        // destroys persistent objects in the scene as well.
        if (keepPersistent) {
            if (root->IsPersistent()) {
                EnsurePersistentScene();
                EngineCore::MoveRootToScene(root, PersistentSceneId);
                continue;
            }
            // Collected in full before the first move, so the walk over Children() does not run on
            // a tree that is changing. What is left under the root is then destroyed.
            std::vector<SceneObject *> keep;
            CollectPersistent(root, keep);
            for (SceneObject *k : keep) {
                EnsurePersistentScene();
                EngineCore::MoveRootToScene(k, PersistentSceneId);
            }
        }
        Engine::DestroyImmediate(root);
    }
}

// The scene must not be a reference into State::loaded, since its entry is erased before Notify
// reads it; both callers pass a copy. Listeners run last and therefore find that IsLoaded() is
// already false.
void Unload(const Scene &scene, bool keepPersistent) {
    DestroyRoots(scene.id, keepPersistent);
    EngineCore::ForgetScene(scene.id);
    auto &loaded = TheState().loaded;
    std::erase_if(loaded, [&](const Scene &s) { return s.id == scene.id; });
    Notify(scene);
}

void Complete(Pending &p, const Scene &scene) { detail::SceneOperationAccess::Complete(*p.operation, scene); }

void RunPendingOperation(Pending &p) {
    DispatchScope scope;
    auto &state = TheState();
    if (p.unloadId != 0) {
        auto it =
            std::find_if(state.loaded.begin(), state.loaded.end(), [&](const Scene &s) { return s.id == p.unloadId; });
        // The scene may have gone since the request, for example through an earlier queued unload.
        // A value made from the stored id and name then stands in, and the operation still
        // completes.
        Scene scene = it != state.loaded.end() ? *it : Scene{p.unloadId, p.name};
        if (it != state.loaded.end()) Unload(scene, false);
        // Another scene must take over when the active one goes: the first loaded scene that is
        // not the persistent one, or else a new empty "Untitled" put at the front of the list.
        if (EngineCore::ActiveScene() == scene.id) {
            auto next = std::find_if(state.loaded.begin(), state.loaded.end(),
                                     [](const Scene &s) { return s.id != PersistentSceneId; });
            if (next != state.loaded.end()) {
                EngineCore::SetActiveScene(next->id);
            } else {
                Scene fresh{EngineCore::NewSceneId(), "Untitled"};
                state.loaded.insert(state.loaded.begin(), fresh);
                EngineCore::SetActiveScene(fresh.id);
            }
        }
        Complete(p, scene);
        return;
    }
    if (p.mode == LoadSceneMode::Single) {
        // Iterates over a copy because Unload erases from state.loaded.
        auto old = state.loaded;
        for (const Scene &s : old) {
            if (s.id != PersistentSceneId) Unload(s, true);
        }
    }
    Scene scene{EngineCore::NewSceneId(), p.name};
    // The persistent scene, when there is one, stays last.
    auto at = std::find_if(state.loaded.begin(), state.loaded.end(),
                           [](const Scene &s) { return s.id == PersistentSceneId; });
    state.loaded.insert(at, scene);
    if (p.mode == LoadSceneMode::Single) EngineCore::SetActiveScene(scene.id);
    std::vector<SceneObject *> roots;
    for (auto &object : p.objects) {
        SceneObject *root = EngineCore::NewDormant(object.name, nullptr, false);
        // An additive load leaves another scene active, so each root is put into the new scene
        // explicitly.
        EngineCore::MoveRootToScene(root, scene.id);
        Build(object, root);
        roots.push_back(root);
    }
    // Must come after all roots are built, since a reference may lead to a later object, and
    // before Wake, so that callbacks find their reference fields set.
    BindReferences(p.references, roots);
    // Callbacks only once the whole scene exists, in hierarchy order.
    for (size_t i = 0; i < roots.size(); ++i) {
        // Waking an earlier root can run code that destroys a later one. The roots were pushed in
        // the order of p.objects, so index i matches in both.
        if (roots[i]->IsAlive()) EngineCore::Wake(roots[i], p.objects[i].active);
    }
    Complete(p, scene);
}

void RunDue() {
    auto &state = TheState();
    const int frame = Time::FrameCount();
    // Requests made while these run (a callback loading another scene) wait for the next frame.
    size_t n = state.pending.size();
    size_t done = 0;
    for (size_t i = 0; i < n; ++i) {
        // A request made at frame 10 is skipped while the count is 10 and runs once it is 11.
        // Requests are queued in order of time, so the first one not yet due ends the loop.
        if (state.pending[i].requestedFrame >= frame) break;
        // Moved out of the vector because callbacks can queue further requests, and the growing
        // vector would leave a reference into it dangling.
        Pending p = std::move(state.pending[i]);
        // Counted before the run, so a request that throws is removed too and is not tried again.
        done = i + 1;
        try {
            RunPendingOperation(p);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "scene " + p.name);
        }
    }
    // Erases the handled entries from the front; requests added meanwhile sit behind them and are
    // kept.
    state.pending.erase(state.pending.begin(), state.pending.begin() + static_cast<std::ptrdiff_t>(done));
}

std::shared_ptr<SceneOperation> Queue(Pending p) {
    p.operation = std::make_shared<SceneOperation>();
    p.requestedFrame = Time::FrameCount();
    // Taken before p is moved into the queue; the caller and the queue then share the operation.
    auto op = p.operation;
    TheState().pending.push_back(std::move(p));
    return op;
}

} // namespace

std::vector<SceneObject *> Scene::RootObjects() const {
    if (!IsLoaded()) return {};
    std::vector<SceneObject *> live;
    for (SceneObject *o : EngineCore::Roots(id)) {
        if (o->IsAlive()) live.push_back(o);
    }
    return live;
}

// A Scene is a value that can outlive what it names, so the id is looked up in the current list on
// every call.
bool Scene::IsLoaded() const {
    const auto &loaded = TheState().loaded;
    return id != 0 && std::any_of(loaded.begin(), loaded.end(), [&](const Scene &s) { return s.id == id; });
}

void SceneOperation::OnCompleted(std::function<void(SceneOperation &)> callback) {
    if (!callback) return;
    // An operation that is already done calls back at once on the caller's stack, and an exception
    // from the callback then reaches the caller. Callbacks run by Complete have theirs logged
    // instead.
    if (_done) {
        callback(*this);
        return;
    }
    _completed.push_back(std::move(callback));
}

void SceneOperation::Complete(Scene scene) {
    _scene = std::move(scene);
    // Set before the callbacks run, so that an OnCompleted call made inside one fires immediately
    // instead of joining a list that has already been taken.
    _done = true;
    auto callbacks = std::move(_completed);
    _completed.clear();
    for (auto &callback : callbacks) {
        try {
            callback(*this);
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "scene " + _scene.name);
        }
    }
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(const SceneDescription &description, LoadSceneMode mode) {
    Pending p;
    p.mode = mode;
    p.name = description.name;
    // Prepares the whole description now, so the behaviours exist before the load runs and later
    // changes to the description have no effect on it. If anything throws here or in
    // CheckReferences, nothing has been queued.
    for (const auto &object : description.objects)
        p.objects.push_back(Prepare(object, "Scene '" + description.name + "'", "", p.references));
    CheckReferences(p.references, p.objects);
    return Queue(std::move(p));
}

std::shared_ptr<SceneOperation> SceneManager::LoadScene(const std::string &name, LoadSceneMode mode) {
    auto &registered = TheState().registered;
    auto it = registered.find(name);
    if (it == registered.end()) throw ZemraException("Unknown scene '" + name + "'");
    return LoadScene(it->second, mode);
}

std::shared_ptr<SceneOperation> SceneManager::UnloadScene(const Scene &scene) {
    if (!scene.IsLoaded()) throw ZemraException("UnloadScene: scene '" + scene.name + "' is not loaded");
    Pending p;
    p.name = scene.name;
    // The scene stays loaded until the request runs on a later frame.
    p.unloadId = scene.id;
    return Queue(std::move(p));
}

SceneObject *SceneManager::Instantiate(const ObjectDescription &description, SceneObject *parent,
                                       const std::string &origin) {
    if (parent && !parent->IsAlive())
        throw ZemraException("Instantiate under a destroyed scene object '" + parent->Name() + "'");
    std::vector<SceneReference> references;
    PreparedObject prepared = Prepare(description, origin, "", references);
    std::vector<PreparedObject> roots;
    roots.push_back(std::move(prepared));
    // Throws before any scene object is created, so a bad reference leaves the parent untouched.
    CheckReferences(references, roots);
    DispatchScope scope;
    // Created inactive whatever the description says; Wake applies the described state after the
    // tree is built and bound.
    SceneObject *root = EngineCore::NewDormant(roots[0].name, parent, false);
    Build(roots[0], root);
    BindReferences(references, {root});
    EngineCore::Wake(root, roots[0].active);
    return root;
}

void SceneManager::RegisterScene(SceneDescription description) {
    // The key is a separate copy because the description, name included, is moved into the map.
    // Registering a name again replaces its description; loads already queued keep what they
    // prepared.
    std::string name = description.name;
    TheState().registered.insert_or_assign(std::move(name), std::move(description));
}

bool SceneManager::IsRegistered(const std::string &name) { return TheState().registered.count(name) != 0; }

Scene SceneManager::ActiveScene() {
    int id = EngineCore::ActiveScene();
    for (const Scene &s : TheState().loaded) {
        if (s.id == id) return s;
    }
    return {};
}

void SceneManager::SetActiveScene(const Scene &scene) {
    // The persistent scene is refused here, just as it is passed over when an unload picks the
    // next active scene.
    if (!scene.IsLoaded() || scene.id == PersistentSceneId)
        throw ZemraException("SetActiveScene: scene '" + scene.name + "' is not a loaded scene");
    EngineCore::SetActiveScene(scene.id);
}

std::vector<Scene> SceneManager::LoadedScenes() { return TheState().loaded; }

int SceneManager::AddSceneUnloadedListener(std::function<void(const Scene &)> listener) {
    // Ids count upwards and are not reused until a reset, so Notify can tell by id whether a
    // listener is still registered.
    int id = TheState().nextListener++;
    TheState().listeners.emplace_back(id, std::move(listener));
    return id;
}

void SceneManager::RemoveSceneUnloadedListener(int id) {
    // An unknown id is ignored. A listener may call this while being notified, as Notify walks its
    // own copy.
    std::erase_if(TheState().listeners, [id](const auto &l) { return l.first == id; });
}

} // namespace zemra
