// An entity of the entity-component world: a bag of components keyed by component type (at most
// one per type), with tags, reference-counted states, an active flag and its own event container.
// Made, added, looked up and destroyed through its EntityManager, which gives it its EntityId and
// may reuse it after it is destroyed: hold the id, not the entity, across its lifetime. Misuse
// throws ZemraException. Main thread only.
#pragma once

#include "zemra/ecs/base_component.h"
#include "zemra/ecs/detail/component_cast.h"
#include "zemra/ecs/entity_event_args.h"
#include "zemra/ecs/entity_id.h"
#include "zemra/runtime/event_container.h"
#include "zemra/runtime/i_poolable.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zemra {

class EntityManager;

using EntityEventListener = EventListener<EntityEventArgs>;
using EntityEventCallback = EventListenerCallback<EntityEventArgs>;
// Declared for the game's use; the framework does not call it.
using EntityEventFunc = std::function<void(Entity &)>;

class Entity : public IPoolable, public std::enable_shared_from_this<Entity> {
public:
    using ComponentMap = std::vector<std::pair<int, std::shared_ptr<BaseComponent>>>;

    Entity() = default;
    ~Entity() override = default;
    Entity(const Entity &) = delete;
    Entity &operator=(const Entity &) = delete;

    EntityId Id() const { return _id; }
    bool Active() const { return _active; }
    bool IsFromTemplatePool() const { return _fromTemplatePool; }
    const std::string &TemplateName() const { return _templateName; }
    void SetTemplateName(std::string templateName) { _templateName = std::move(templateName); }
    std::shared_ptr<Entity> Owner() const { return _owner.lock(); }
    void SetOwner(const std::shared_ptr<Entity> &owner) { _owner = owner; }
    zemra::EntityManager *EntityManager() const { return _entityManager; }

    // ---- components
    BaseComponent *GetComponent(int componentType) const;
    // Null when absent; a component of another class throws ZemraException.
    template <typename T> T *GetComponent(int componentType) const {
        return detail::CastComponent<T>(GetComponent(componentType), componentType);
    }
    // Attaches under the component's type (a second one of that type throws and attaches nothing),
    // then OnAdd(), then Enter() when the entity is in a manager.
    void AddComponent(std::shared_ptr<BaseComponent> component);
    void RemoveComponent(int componentType);
    bool HasComponent(int componentType) const { return GetComponent(componentType) != nullptr; }
    std::vector<std::shared_ptr<BaseComponent>> GetAllComponents() const;
    void RemoveAllComponents();
    int ComponentCount() const { return static_cast<int>(_components.size()); }
    // In the order they were added.
    const ComponentMap &Components() const { return _components; }

    // ---- tags (the manager indexes them while the entity is in it)
    // Adds to the entity's own set only; indexed when the entity is next added to a manager.
    void AddTags(const std::vector<int> &addTags);
    void AddTag(int tag);
    void RemoveTag(int tag);
    bool HasTag(int tag) const;
    const std::vector<int> &Tags() const { return _tags; }

    // ---- states (reference-counted flags)
    void AddState(int state);
    // Whether the state is gone afterwards (false for an entity that never had a state).
    bool RemoveState(int state);
    bool HasState(int state) const;
    void ClearState(int state);
    void ClearAllStates();
    // Null until the first AddState.
    const std::unordered_map<int, int> *States() const { return _states ? &*_states : nullptr; }

    // ---- events
    std::shared_ptr<EntityEventListener> AddEvent(int eventType, EntityEventCallback callback);
    void RemoveEvent(const std::shared_ptr<EntityEventListener> &eventListener);
    void RemoveAllEvents();
    // Only an active entity with listeners receives it (and only then are the arguments offered
    // back to their pool).
    void SendEvent(int eventType, EntityEventArgs *eventArgs = nullptr);
    // Null until the first AddEvent.
    zemra::EventContainer<EntityEventArgs> *EventContainer() const { return _eventContainer.get(); }

    // Sets Active, then enables or disables every component.
    void SetActive(bool active);
    // Clears Owner and, when the entity is in a manager, destroys it there.
    void DestroySelf(bool putToTemplatePool = false);
    // Ties the entity to its manager and enters its components.
    void OnAdd(zemra::EntityManager &entityManager);

    bool Recycled() const final { return _recycled; }
    void SetRecycled(bool recycled) final { _recycled = recycled; }
    void Recycle() override {}
    void Reuse() override {}

    friend bool operator==(const Entity &a, const Entity &b) { return a._id == b._id; }
    int GetHashCode() const { return _id.Index; }

private:
    friend class zemra::EntityManager;

    // Tears the entity down for reuse: components, listeners, tags, states, manager and owner go;
    // it becomes inactive. Its Id keeps its last value.
    void Destroy();
    bool Holds(const BaseComponent &component) const;

    ComponentMap _components;
    bool _active = false;
    bool _fromTemplatePool = false;
    bool _recycled = false;
    zemra::EntityManager *_entityManager = nullptr;
    std::unique_ptr<zemra::EventContainer<EntityEventArgs>> _eventContainer;
    EntityId _id = EntityId::Null;
    std::weak_ptr<Entity> _owner;
    std::string _templateName;
    std::optional<std::unordered_map<int, int>> _states;
    std::vector<int> _tags;
};

} // namespace zemra
