// SceneObject: a node of the engine's scene tree (name, active flag, parent and ordered children,
// behaviours, local position and scale, persistent marking). The engine owns every object: create
// one with SceneObject::Create, destroy it with Engine::Destroy (end of frame) or
// Engine::DestroyImmediate. From the moment it is destroyed IsAlive() is false, for its whole
// subtree. Children keep insertion order. Hold a WeakHandle across frames. Misuse (adding to or
// parenting under a destroyed object, a cycle) throws ZemraException. Main thread only.
#pragma once

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/math.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zemra {

class DataNode;

namespace detail {
class EngineCore;
}

class SceneObject {
public:
    // A new active object at the root of the active scene, or as the last child of `parent`.
    static SceneObject *Create(std::string name, SceneObject *parent = nullptr);
    // The first live object, in creation order, with this name that is active in the hierarchy; or null.
    static SceneObject *Find(const std::string &name);

    SceneObject(const SceneObject &) = delete;
    SceneObject &operator=(const SceneObject &) = delete;

    const std::string &Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    bool ActiveSelf() const { return _activeSelf; }
    // Active itself and every ancestor active.
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    // Activating runs the pending OnCreate and the OnEnable of the subtree's enabled behaviours
    // (objects in hierarchy order, behaviours in order); deactivating runs their OnDisable.
    void SetActive(bool active);

    bool IsAlive() const { return *_life; }
    std::shared_ptr<const bool> LifeToken() const { return _life; }

    SceneObject *Parent() const { return _parent; }
    // Moves the object under `parent` as its last child, or to the scene root when null (detach).
    void SetParent(SceneObject *parent);
    const std::vector<SceneObject *> &Children() const { return _children; }
    // The topmost ancestor (itself for a root).
    SceneObject *Root();

    // Marks the object to survive single-mode scene loads, with its subtree. A marked object whose
    // parent is not marked is moved to the root when a load would destroy its parent.
    void MarkPersistent() { _persistent = true; }
    bool IsPersistent() const { return _persistent; }
    // Id of the scene the object belongs to (see SceneManager).
    int SceneId() const { return _scene; }

    Vec3 LocalPosition() const { return _localPosition; }
    void SetLocalPosition(Vec3 p) { _localPosition = p; }
    Vec3 LocalScale() const { return _localScale; }
    void SetLocalScale(Vec3 s) { _localScale = s; }
    // World values through the parent chain (no rotation): position = parent position + parent scale * local.
    Vec3 Position() const;
    Vec3 Scale() const;

    // Adds a behaviour constructed from `args`; its OnCreate and OnEnable run before this returns
    // (when the object is active). Throws ZemraException on a destroyed object.
    template <typename T, typename... Args> T *AddBehaviour(Args &&...args) {
        static_assert(std::is_base_of_v<Behaviour, T>, "AddBehaviour needs a class derived from Behaviour");
        CheckAlive("AddBehaviour");
        std::unique_ptr<T> b(new T(std::forward<Args>(args)...));
        detail::BehaviourAccess::Prepare<T>(*b);
        T *raw = b.get();
        Attach(std::move(b));
        return raw;
    }

    // Adds a behaviour of a type registered by name (BehaviourTypes) with `fields` applied, exactly
    // as AddBehaviour<T> adds one: OnCreate and OnEnable run before this returns (when the object
    // is active); a destroyed object throws ZemraException. An unknown type or a bad field value
    // throws BehaviourTypes::Create's ZemraException and attaches nothing.
    Behaviour *AddBehaviour(const std::string &typeName, const DataNode *fields = nullptr);

    // The first live behaviour of this object that is a T (or derives from it); null when none.
    template <typename T> T *GetBehaviour() const {
        for (Behaviour *b : _behaviours) {
            if (b->_destroying) continue;
            if (auto *t = dynamic_cast<T *>(b)) return t;
        }
        return nullptr;
    }
    template <typename T> std::vector<T *> GetBehaviours() const {
        std::vector<T *> found;
        for (Behaviour *b : _behaviours) {
            if (b->_destroying) continue;
            if (auto *t = dynamic_cast<T *>(b)) found.push_back(t);
        }
        return found;
    }
    // Every live T in this subtree in hierarchy order (depth first, parent before children,
    // siblings in order); objects inactive in the hierarchy are skipped unless `includeInactive`.
    template <typename T> std::vector<T *> GetBehavioursInSubtree(bool includeInactive = true) const {
        std::vector<T *> found;
        CollectSubtree(includeInactive, [&](Behaviour *b) {
            if (auto *t = dynamic_cast<T *>(b)) found.push_back(t);
        });
        return found;
    }
    // The live behaviours attached, in order.
    std::vector<Behaviour *> Behaviours() const;

private:
    friend class detail::EngineCore;
    friend class Behaviour;

    explicit SceneObject(std::string name);
    ~SceneObject();

    void CheckAlive(const char *operation) const;
    void Attach(std::unique_ptr<Behaviour> behaviour);
    template <typename F> void CollectSubtree(bool includeInactive, F &&f) const {
        if (!includeInactive && !_activeInHierarchy) return;
        if (_destroying) return;
        for (Behaviour *b : _behaviours) {
            if (!b->_destroying) f(b);
        }
        for (SceneObject *c : _children) c->CollectSubtree(includeInactive, f);
    }

    std::string _name;
    std::shared_ptr<bool> _life;
    SceneObject *_parent = nullptr;
    std::vector<SceneObject *> _children;
    std::vector<Behaviour *> _behaviours; // owned
    Vec3 _localPosition;
    Vec3 _localScale{1, 1, 1};
    std::ptrdiff_t _index = -1; // in the engine's object list
    int _scene = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _persistent = false;
    bool _destroying = false;
    bool _tornDown = false;
    bool _queued = false; // in the end-of-frame destroy queue
};

} // namespace zemra
