// One named entity-component world: versioned EntityIds from a slot table, pools of destroyed
// entities (general and per template), a tag index, the singleton entity, entity, singleton and
// global events, and the ComponentManager it drives once a frame (Update) and once a physics step
// (FixedUpdate). The first manager created is Active. Misuse throws ZemraException with the
// documented messages; stale ids never resolve to a newer entity. Main thread only; what may
// happen during a pass is in docs/ecs.md.
#pragma once

#include "zemra/base/delegate.h"
#include "zemra/base/ordered_map.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/detail/slot_set.h"
#include "zemra/ecs/entity.h"
#include "zemra/ecs/i_entity_config.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class EntityManager : public std::enable_shared_from_this<EntityManager> {
public:
    using ManagerEvent = Delegate<void(EntityManager &)>;
    using EntityStack = std::vector<std::shared_ptr<Entity>>;
    using EntitySet = detail::SlotSet<EntityId>;

    static std::shared_ptr<EntityManager> Create(std::string name, std::shared_ptr<zemra::ComponentPool> componentPool,
                                                 int maxCapacityInPool = 128, int preloadEntityCount = 32);
    static std::shared_ptr<EntityManager> CreateRelease(std::string name,
                                                        std::shared_ptr<zemra::ComponentPool> componentPool,
                                                        int maxCapacityInPool = 128, int preloadEntityCount = 32);
    // The first live manager, in creation order, with the name; null when none.
    static EntityManager *GetEntityManager(const std::string &name);
    // Live managers in creation order (a manager leaves the list when destroyed).
    static const std::vector<EntityManager *> &AllEntityManagers();
    static EntityManager *Active();
    static void AddOnEntityManagerCreated(ManagerEvent listener);
    static void RemoveOnEntityManagerCreated(const ManagerEvent &listener);
    static void AddOnEntityManagerDestroyed(ManagerEvent listener);
    static void RemoveOnEntityManagerDestroyed(const ManagerEvent &listener);

    virtual ~EntityManager();
    EntityManager(const EntityManager &) = delete;
    EntityManager &operator=(const EntityManager &) = delete;

    const std::string &Name() const { return _name; }
    zemra::ComponentManager &ComponentManager() const { return *componentManager; }
    const std::shared_ptr<Entity> &SingletonEntity() const { return singletonEntity; }
    bool IsDestroyed() const { return _isDestroyed; }

    // Destroys every entity and leaves the list of managers. Throws "请勿在更新时销毁EntityManager"
    // during Update(); nothing when already destroyed.
    void Destroy();
    void SetMaxCapacityInPool(int maxCapacityInPool) { _maxCapacityInPool = maxCapacityInPool; }

    // ---- entities
    std::shared_ptr<Entity> CreateEntity(bool addToManager);
    // From the pool, filled by the config. A config that fails leaves nothing behind: the entity
    // goes back to the pool torn down and the error propagates.
    std::shared_ptr<Entity> CreateEntity(IEntityConfig &entityConfig, bool addToManager);
    // A whole entity back from its template pool (components enabled again, a new id); null when
    // the template has none.
    std::shared_ptr<Entity> CreateTemplateEntity(const std::string &templateName, bool addToManager = true);
    // Gives the entity an id and enters its components. Throws for an entity already in a slot of
    // this manager.
    void AddEntity(const std::shared_ptr<Entity> &entity);
    std::shared_ptr<Entity> GetEntity(EntityId entityId) const;
    bool Exists(const Entity *entity) const { return entity && Exists(entity->Id()); }
    bool Exists(EntityId entityId) const;
    // Throws "实体({id})已经被销毁" for an id that does not resolve.
    void DestroyEntity(const Entity &entity, bool recycleToTemplatePool = false);
    void DestroyEntity(EntityId entityId, bool recycleToTemplatePool = false);
    void DestroyAllEntities(bool ignoreSingletonEntity = true);
    // Appends the live entities with the tag; false when the tag was never indexed.
    bool GetEntitiesByTag(int tag, std::vector<std::shared_ptr<Entity>> &buffer) const;

    // ---- components (forwarded to the component manager)
    std::shared_ptr<BaseComponent> CreateComponent(int componentType) {
        return componentManager->CreateComponent(componentType);
    }
    template <typename T> std::shared_ptr<T> CreateComponent(int componentType) {
        return componentManager->CreateComponent<T>(componentType);
    }

    // ---- the singleton entity (slot 1, id (1, 1) once activated)
    void InitSingletonEntity(IEntityConfig &entityConfig, bool activeSingletonEntity);
    void ActiveSingletonEntity();
    void AddSingleton(std::shared_ptr<BaseComponent> component) { singletonEntity->AddComponent(std::move(component)); }
    void RemoveSingleton(int componentType) { singletonEntity->RemoveComponent(componentType); }
    void RemoveAllSingletons() { singletonEntity->RemoveAllComponents(); }
    template <typename T> T *GetSingleton(int componentType) const {
        return singletonEntity->GetComponent<T>(componentType);
    }

    // ---- events
    void SendEvent(EntityId entityId, int eventType, EntityEventArgs *eventArgs = nullptr);
    std::shared_ptr<EntityEventListener> AddSingletonEvent(int eventType, EntityEventCallback eventCallback) {
        return singletonEntity->AddEvent(eventType, std::move(eventCallback));
    }
    void RemoveSingletonEvent(const std::shared_ptr<EntityEventListener> &eventListener) {
        singletonEntity->RemoveEvent(eventListener);
    }
    void SendSingletonEvent(int eventType, EntityEventArgs *eventArgs = nullptr) {
        singletonEntity->SendEvent(eventType, eventArgs);
    }
    void AddGlobalEvent(int eventType, const Entity &entity);
    void RemoveGlobalEvent(int eventType, const Entity &entity);
    // Every entity registered for the type at the start receives the one argument, which is
    // offered back to its pool once at the end. Stale registrations are dropped on the way.
    void SendGlobalEvent(int eventType, EntityEventArgs *eventArgs = nullptr);
    // Reports registrations of entities that no longer exist: a warning through Logger each, or
    // ZemraException "实体（{id}）未在销毁时注销全局事件（{type}）" with throwException.
    void CheckEntityGlobalEvents(bool throwException = false);

    // ---- tags (kept up to date by Entity)
    void AddEntityTag(EntityId entityId, int tag);
    void RemoveEntityTag(const Entity &entity, int tag) { RemoveEntityTag(entity.Id(), tag); }
    void RemoveEntityTag(EntityId entityId, int tag);

    // ---- frame
    void Update();
    void FixedUpdate();

protected:
    EntityManager(std::string name, std::shared_ptr<zemra::ComponentPool> componentPool, int maxCapacityInPool = 0,
                  int preloadEntityCount = 0);
    // For subclasses that bring their own component manager; they call Initialize themselves.
    EntityManager(std::string name, std::unique_ptr<zemra::ComponentManager> componentManager);
    void Initialize(int maxCapacityInPool, int preloadEntityCount);
    virtual void OnDestroy() {}
    // Runs a frame pass with its flag set (Update and FixedUpdate; the debug manager's step).
    void RunPass(bool &flag, const std::function<void()> &pass);

    std::string _name;
    std::vector<std::shared_ptr<Entity>> entities;
    std::vector<int> versionByEntity;
    std::vector<int> freeEntityIds;
    EntityStack entityPool;
    OrderedMap<std::string, EntityStack> entityTemplatePool;
    OrderedMap<int, EntitySet> tagToEntities;
    OrderedMap<int, EntitySet> globalEventEntities;
    std::vector<EntityId> _dispatchEventEntities;
    int _inDispatch = 0;
    std::shared_ptr<Entity> singletonEntity;
    std::unique_ptr<zemra::ComponentManager> componentManager;
    int _maxCapacityInPool = 0;
    bool _isDestroyed = false;
    bool _updating = false;
    bool _fixedUpdating = false;

private:
    Entity *Resolve(EntityId entityId) const;
    // Tears an entity down and keeps it in the pool when there is room.
    void DestroyToPool(const std::shared_ptr<Entity> &entity);
    void AddReservedSlots();
    void Unregister(bool runHook);

    // Entities dropped (pool full) during a pass are kept until it ends: a component of theirs
    // may still be running its hook.
    EntityStack _droppedDuringPass;
};

} // namespace zemra
