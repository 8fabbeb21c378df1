// Scenes: groups of root scene objects, loaded from descriptions in single or additive mode and
// unloaded, each completing on a later frame. Used by the host program (boot scene) and the catalog
// layer (content scenes). Misuse and bad descriptions throw ZemraException naming the problem; the
// rules are documented above SceneManager. Main thread only.
#pragma once

#include "zemra/platform/engine/scene_description.h"
#include "zemra/platform/engine/scene_object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

namespace detail {
struct SceneOperationAccess;
}

enum class LoadSceneMode { Single = 0, Additive = 1 };

struct Scene {
    int id = 0; // 0 = none
    std::string name;
    bool IsValid() const { return id != 0; }
    // The scene's root objects, in order (empty once unloaded).
    std::vector<SceneObject *> RootObjects() const;
    bool IsLoaded() const;
    friend bool operator==(const Scene &a, const Scene &b) { return a.id == b.id; }
};

// A scene load or unload in progress; completes on a later frame.
class SceneOperation {
public:
    bool IsDone() const { return _done; }
    float Progress() const { return _done ? 1.0f : 0.0f; }
    // The loaded (or unloaded) scene; invalid before the operation is done.
    const Scene &GetScene() const { return _scene; }
    // Runs when the operation completes, or at once when it already has.
    void OnCompleted(std::function<void(SceneOperation &)> callback);

private:
    friend struct detail::SceneOperationAccess;
    void Complete(Scene scene);

    bool _done = false;
    Scene _scene;
    std::vector<std::function<void(SceneOperation &)>> _completed;
};

// The engine starts with one active, empty scene
// ("Untitled"); objects created at the root join the active scene; objects marked persistent move
// to the "Persistent" scene when a single-mode load replaces the others. Loading a description:
//   LoadScene checks it at once: every behaviour type must be registered and every field value of
//   the right kind, else it throws ZemraException naming the type or field, and nothing changes.
//   The load itself happens at the end of the next frame step (never inside the call): single mode
//   first destroys every object that is not persistent (OnDisable, then OnDestroy), raising the
//   scene-unloaded listeners once per unloaded scene, then builds the new scene and makes it the
//   active one; additive mode only builds. The new objects get OnCreate/OnEnable while it builds,
//   OnFirstFrame on the frame after. Then the operation is done and its completion callbacks run.
// Named descriptions can be registered for loading by name (unknown name: ZemraException
// "Unknown scene '<name>'"). Main thread only; ResetForTests returns to one empty scene.
class SceneManager {
public:
    static std::shared_ptr<SceneOperation> LoadScene(const SceneDescription &description,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    static std::shared_ptr<SceneOperation> LoadScene(const std::string &name,
                                                     LoadSceneMode mode = LoadSceneMode::Single);
    // Unloads a loaded scene at the end of the next frame: its objects are destroyed (persistent
    // ones included) and the unloaded listeners run. Throws ZemraException for a scene not loaded.
    static std::shared_ptr<SceneOperation> UnloadScene(const Scene &scene);

    // Builds one object description, with its subtree, now: under `parent` or at the root of the
    // active scene, as a load builds a scene's objects. Everything is checked first; an unknown
    // type or a bad field throws ZemraException "<origin>, object '<path>': <problem>" and nothing
    // is built. Callbacks run once the whole subtree exists, in hierarchy order. A destroyed
    // parent throws ZemraException. Returns the new root.
    static SceneObject *Instantiate(const ObjectDescription &description, SceneObject *parent = nullptr,
                                    const std::string &origin = "Instantiate");

    static void RegisterScene(SceneDescription description);
    static bool IsRegistered(const std::string &name);

    static Scene ActiveScene();
    static void SetActiveScene(const Scene &scene);
    // Every loaded scene (the persistent one once it exists), in load order.
    static std::vector<Scene> LoadedScenes();

    // Listeners of "a scene was unloaded"; they may remove themselves while running.
    static int AddSceneUnloadedListener(std::function<void(const Scene &)> listener);
    static void RemoveSceneUnloadedListener(int id);
};

} // namespace zemra
