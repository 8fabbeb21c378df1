// The base of the game's components: data and behaviour held by an Entity under a component type,
// created from a ComponentPool by its component object type and given back to it when destroyed.
// A component asks for OnUpdate / OnFixedUpdate with NeedUpdate / NeedFixedUpdate (set before it
// enters, e.g. in OnAdd) or with StartUpdate() and friends; the ComponentManager runs it with the
// other components of its type. Hooks are empty. Main thread only; rules in docs/ecs.md.
#pragma once

#include "zemra/ecs/detail/component_cast.h"
#include "zemra/runtime/object_base.h"

#include <memory>
#include <string>

namespace zemra {

class ComponentManager;
class ComponentPool;
class Entity;
template <bool Fixed> class BasicComponentUpdate;

// Hook order over a component's life: OnAdd (attached) -> OnEnter (its entity is in a manager) ->
// OnUpdate / OnFixedUpdate while wanted and enabled -> OnDisable / OnEnable with its entity's
// activity -> OnRemove (detached) -> OnDestroy (once it has left the update lists) -> pool.
class BaseComponent : public ObjectBase, public std::enable_shared_from_this<BaseComponent> {
public:
    BaseComponent() = default;
    ~BaseComponent() override = default;

    // The component wants OnUpdate every frame / OnFixedUpdate every physics step.
    bool NeedUpdate = false;
    bool NeedFixedUpdate = false;
    // To be destroyed as soon as it has left the update lists.
    bool NeedDestroy = false;

    // Its component type, set by the pool when it is handed out.
    int Type() const { return _type; }
    // Its index in its type's update list; -1 when not in it.
    int UpdateId() const { return _updateId; }
    int FixedUpdateId() const { return _fixedUpdateId; }
    bool Updating() const { return _updateId != -1; }
    bool FixedUpdating() const { return _fixedUpdateId != -1; }
    bool Enable() const { return _enable; }
    zemra::Entity *Entity() const { return _entity; }
    zemra::ComponentManager *ComponentManager() const { return _componentManager; }

    // The sibling component of its entity under a type, or null.
    BaseComponent *GetComponent(int componentType) const;
    // Null when absent; a sibling of another class throws ZemraException.
    template <typename T> T *GetComponent(int componentType) const {
        return detail::CastComponent<T>(GetComponent(componentType), componentType);
    }

    void StartUpdate();
    void StopUpdate();
    void StartFixedUpdate();
    void StopFixedUpdate();
    // Disabling remembers and stops the updates the component had, then OnDisable(); enabling
    // restarts exactly those, then OnEnable(). Nothing when the state does not change.
    void SetEnable(bool enable);

    // "ClassName(Type)".
    virtual std::string ToString() const;
    // Forgets the manager and the entity; called when the component goes back to its pool.
    void Recycle() override;
    virtual void OnAdd() {}
    virtual void OnEnter() {}
    virtual void OnRemove() {}
    virtual void OnDestroy() {}
    virtual void OnUpdate() {}
    virtual void OnFixedUpdate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}

private:
    friend class zemra::Entity;
    friend class zemra::ComponentManager;
    friend class ComponentPool;
    template <bool Fixed> friend class BasicComponentUpdate;

    // Starts the updates it wants, then OnEnter().
    void Enter();
    // Stops its updates, OnRemove(), then destroys it (now, or once it leaves the running list).
    void RemoveFromEntity();

    bool _beforeDisableNeedUpdate = false;
    bool _beforeDisableNeedFixedUpdate = false;
    bool _enable = true;
    int _type = 0;
    int _updateId = -1;
    int _fixedUpdateId = -1;
    zemra::Entity *_entity = nullptr;
    zemra::ComponentManager *_componentManager = nullptr;
};

} // namespace zemra
