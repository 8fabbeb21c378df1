/*
 * Runs an entity world on a slot table with a version for each slot. An entity is made or taken
 * from a pool, gets a slot and id in AddEntity, and is entered through OnAdd. Destroying it frees
 * the slot, raises the version and sends the entity to the plain pool, or with its components to
 * the pool of its template name. Slot 0 stays empty and slot 1 is the singleton's. Update and
 * FixedUpdate run the component manager under a flag, and entities dropped meanwhile are held
 * until the pass ends.
 */
#include "zemra/ecs/entity_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/detail/reset_on_exit.h"

#include <algorithm>

namespace zemra {

namespace {

// Must agree with AddReservedSlots, which gives slot 1 the version 1; with another version Resolve
// would reject the singleton's id.
const EntityId singleEntityId{1, 1};

// The manager pointers are not owned: Initialize adds a manager and Unregister takes it out.
struct Statics {
    EntityManager *active = nullptr;
    std::vector<EntityManager *> managers;
    std::vector<EntityManager::ManagerEvent> created, destroyed;
};

Statics &Global() {
    static Statics statics;
    static const bool registered = ResetRegistry::Register("EntityManager statics", [] { statics = Statics(); });
    (void)registered;
    return statics;
}

// Listeners may add or remove listeners while they run: they are called from a copy.
void Raise(const std::vector<EntityManager::ManagerEvent> &listeners, EntityManager &manager) {
    auto copy = listeners;
    for (auto &listener : copy) listener(manager);
}

void RemoveListener(std::vector<EntityManager::ManagerEvent> &listeners, const EntityManager::ManagerEvent &listener) {
    // Only the first match is erased, so a listener added twice stays registered once.
    auto it = std::find(listeners.begin(), listeners.end(), listener);
    if (it != listeners.end()) listeners.erase(it);
}

} // namespace

// ---- creation and the list of managers

std::shared_ptr<EntityManager> EntityManager::Create(std::string name, std::shared_ptr<zemra::ComponentPool> pool,
                                                     int maxCapacityInPool, int preloadEntityCount) {
    return std::shared_ptr<EntityManager>(
        new EntityManager(std::move(name), std::move(pool), maxCapacityInPool, preloadEntityCount));
}

std::shared_ptr<EntityManager> EntityManager::CreateRelease(std::string name,
                                                            std::shared_ptr<zemra::ComponentPool> pool,
                                                            int maxCapacityInPool, int preloadEntityCount) {
    return Create(std::move(name), std::move(pool), maxCapacityInPool, preloadEntityCount);
}

EntityManager *EntityManager::GetEntityManager(const std::string &name) {
    // Names need not be unique; the manager created first wins.
    for (auto *manager : Global().managers)
        if (manager->_name == name) return manager;
    return nullptr;
}

const std::vector<EntityManager *> &EntityManager::AllEntityManagers() { return Global().managers; }
EntityManager *EntityManager::Active() { return Global().active; }
void EntityManager::AddOnEntityManagerCreated(ManagerEvent listener) { Global().created.push_back(std::move(listener)); }
void EntityManager::RemoveOnEntityManagerCreated(const ManagerEvent &listener) { RemoveListener(Global().created, listener); }
void EntityManager::AddOnEntityManagerDestroyed(ManagerEvent listener) {
    Global().destroyed.push_back(std::move(listener));
}
void EntityManager::RemoveOnEntityManagerDestroyed(const ManagerEvent &listener) {
    RemoveListener(Global().destroyed, listener);
}

EntityManager::EntityManager(std::string name, std::shared_ptr<zemra::ComponentPool> pool, int maxCapacityInPool,
                             int preloadEntityCount)
    : EntityManager(std::move(name), std::make_unique<zemra::ComponentManager>(std::move(pool))) {
    // The delegated constructor has finished by now, so if Initialize throws, for example from a
    // created listener, the destructor still runs and takes the manager off the list.
    Initialize(maxCapacityInPool, preloadEntityCount);
}

EntityManager::EntityManager(std::string name, std::unique_ptr<zemra::ComponentManager> manager)
    : _name(std::move(name)), componentManager(std::move(manager)) {
    if (!componentManager) throw ZemraException("EntityManager needs a component manager");
    _dispatchEventEntities.reserve(16);
    singletonEntity = std::make_shared<Entity>();
    singletonEntity->_templateName = "Singleton";
    // Index -1 never resolves; ActiveSingletonEntity replaces this with the real id.
    singletonEntity->_id = EntityId(-1, 0);
    singletonEntity->_active = false;
}

void EntityManager::Initialize(int maxCapacityInPool, int preloadEntityCount) {
    auto &global = Global();
    // A later manager does not take over from a living one. When the active manager goes, the
    // field stays null until another manager is initialized.
    if (!global.active) global.active = this;
    global.managers.push_back(this);
    Raise(global.created, *this);
    _maxCapacityInPool = maxCapacityInPool;
    // A negative count would turn into a huge size in the casts below.
    preloadEntityCount = std::max(preloadEntityCount, 0);
    entities.reserve(static_cast<size_t>(preloadEntityCount));
    AddReservedSlots();
    entityPool.reserve(static_cast<size_t>(preloadEntityCount));
    // Preloading does not look at the pool's maximum: with a maximum of 10 and 20 preloaded, the
    // pool starts at 20 and takes entities back only once it holds fewer than 10.
    for (int i = 0; i < preloadEntityCount; ++i) entityPool.push_back(std::make_shared<Entity>());
}

EntityManager::~EntityManager() {
    // A manager the game let go without Destroy() still leaves the list; its entities are torn
    // down so their components go back to their pool. Subclass hooks are gone by now.
    if (_isDestroyed) return;
    _updating = false;
    try {
        DestroyAllEntities(false);
    } catch (const std::exception &e) {
        // A destructor cannot pass a hook's exception on; it is reported, and the list still left.
        Logger::Error(format("EntityManager {0}: a component hook threw while the manager was dropped: {1}", _name,
                             e.what()));
    }
    Unregister(false);
}

void EntityManager::AddReservedSlots() {
    // With slots 0 and 1 taken from the start, the first ordinary entity gets index 2 and the id
    // 2:1.
    entities.resize(2);
    versionByEntity.assign(2, 1);
}

void EntityManager::Destroy() {
    if (_isDestroyed) return;
    if (_updating) throw ZemraException("请勿在更新时销毁EntityManager");
    // Entities are torn down while the manager is still listed, so component hooks can find it by
    // name.
    DestroyAllEntities(false);
    Unregister(true);
}

void EntityManager::Unregister(bool runHook) {
    auto &global = Global();
    if (global.active == this) global.active = nullptr;
    auto it = std::find(global.managers.begin(), global.managers.end(), this);
    if (it != global.managers.end()) global.managers.erase(it);
    // Set before the listeners run, so a listener that calls Destroy() returns at once.
    _isDestroyed = true;
    Raise(global.destroyed, *this);
    if (runHook) OnDestroy();
}

// ---- entities

std::shared_ptr<Entity> EntityManager::CreateEntity(bool addToManager) {
    auto entity = std::make_shared<Entity>();
    entity->_id = EntityId::Null;
    entity->_active = true;
    if (addToManager) AddEntity(entity);
    return entity;
}

std::shared_ptr<Entity> EntityManager::CreateEntity(IEntityConfig &entityConfig, bool addToManager) {
    std::shared_ptr<Entity> entity;
    if (entityPool.empty()) {
        entity = std::make_shared<Entity>();
    } else {
        entity = std::move(entityPool.back());
        entityPool.pop_back();
    }
    // A pooled entity is inactive and still carries the id of its last life; both are put right
    // before the configuration runs component hooks.
    entity->_id = EntityId::Null;
    entity->_active = true;
    try {
        entityConfig.Deserialize(*entity, *componentManager);
    } catch (...) {
        // FillEntity may have set the name and attached some components before it failed. The name
        // is cleared here and the normal teardown removes the components, so the pool gets a bare
        // entity.
        entity->_templateName.clear();
        DestroyToPool(entity);
        throw;
    }
    if (addToManager) AddEntity(entity);
    return entity;
}

std::shared_ptr<Entity> EntityManager::CreateTemplateEntity(const std::string &templateName, bool addToManager) {
    auto it = entityTemplatePool.find(templateName);
    if (it == entityTemplatePool.end() || it->second.empty()) return nullptr;
    auto entity = std::move(it->second.back());
    it->second.pop_back();
    // An entity parked by DestroyEntity kept its components and its manager, so the flag makes
    // AddEntity skip OnAdd; SetActive(true) only enables the components again.
    entity->_fromTemplatePool = true;
    entity->SetActive(true);
    if (addToManager) AddEntity(entity);
    return entity;
}

void EntityManager::AddEntity(const std::shared_ptr<Entity> &entity) {
    if (!entity) throw ZemraException("EntityManager::AddEntity: the entity is null");
    // A second slot for the same entity would let its old id reach it after it moved on.
    if (Resolve(entity->_id) == entity.get())
        throw ZemraException(format("实体({0})已经在EntityManager（{1}）中", entity->_id.ToString(), _name));
    if (freeEntityIds.empty()) {
        entities.push_back(entity);
        versionByEntity.push_back(1);
        // With 5 slots in the table, the new entity becomes the sixth and gets the id 5:1.
        entity->_id = EntityId(static_cast<int32_t>(entities.size()) - 1, 1);
    } else {
        // The slot freed last is reused first. Its version rose when it was freed: after 3:1 is
        // destroyed, the next entity there gets 3:2, and 3:1 no longer resolves.
        int index = freeEntityIds.back();
        freeEntityIds.pop_back();
        entities[index] = entity;
        entity->_id = EntityId(index, versionByEntity[index]);
    }
    // Indexed before OnAdd, so an Enter hook can already find the entity by its tags.
    for (int tag : entity->_tags) AddEntityTag(entity->_id, tag);
    if (!entity->_fromTemplatePool) entity->OnAdd(*this);
}

Entity *EntityManager::Resolve(EntityId entityId) const {
    // Index 0 and negative indexes, such as that of the null id, stop here before they are used as
    // subscripts.
    if (entityId.Index <= 0 || static_cast<size_t>(entityId.Index) >= entities.size()) return nullptr;
    if (entityId.Version != versionByEntity[entityId.Index]) return nullptr;
    // Still null when the version matches but the slot is empty, as slot 1 is before the singleton
    // is activated.
    return entities[entityId.Index].get();
}

std::shared_ptr<Entity> EntityManager::GetEntity(EntityId entityId) const {
    return Resolve(entityId) ? entities[entityId.Index] : nullptr;
}

bool EntityManager::Exists(EntityId entityId) const { return Resolve(entityId) != nullptr; }

bool EntityManager::GetEntitiesByTag(int tag, std::vector<std::shared_ptr<Entity>> &buffer) const {
    const auto *set = tagToEntities.Find(tag);
    // False means no set was ever made for the tag. A set whose members have all been removed
    // stays, so the result is then true with nothing added. The buffer is appended to, not
    // cleared.
    if (!set) return false;
    set->ForEach([&](const EntityId &id) {
        if (Resolve(id)) buffer.push_back(entities[id.Index]);
    });
    return true;
}

void EntityManager::DestroyToPool(const std::shared_ptr<Entity> &entity) {
    entity->Destroy();
    // When the pool is full the entity is let go, but during a pass it is parked instead, so a
    // hook still running on it keeps a live object.
    if (static_cast<int>(entityPool.size()) < _maxCapacityInPool)
        entityPool.push_back(entity);
    else if (_updating || _fixedUpdating)
        _droppedDuringPass.push_back(entity);
}

void EntityManager::DestroyEntity(const Entity &entity, bool recycleToTemplatePool) {
    DestroyEntity(entity.Id(), recycleToTemplatePool);
}

void EntityManager::DestroyEntity(EntityId entityId, bool recycleToTemplatePool) {
    if (!Resolve(entityId)) throw ZemraException(format("实体({0})已经被销毁", entityId.ToString()));
    // Slot 1 is the singleton's for the manager's whole life: freed, it would go to an ordinary
    // entity, and the singleton into the pool.
    if (entityId == singleEntityId)
        throw ZemraException("The singleton entity goes only with all entities (DestroyAllEntities(false) or Destroy())");
    // The slot is emptied and its version raised before any hook runs, so during the teardown the
    // id no longer resolves and a second destroy by that id throws.
    auto entity = std::move(entities[entityId.Index]);
    freeEntityIds.push_back(entityId.Index);
    ++versionByEntity[entityId.Index];
    // This changes only the manager's index. Entity::RemoveTag would erase from the vector being
    // walked, and a template entity needs its tags when AddEntity indexes it again.
    for (int tag : entity->_tags) RemoveEntityTag(entityId, tag);
    // Without a template name the entity could not be asked for again, so it goes to the plain
    // pool even when the caller wanted the template pool.
    if (!recycleToTemplatePool || entity->_templateName.empty()) {
        DestroyToPool(entity);
        return;
    }
    // The components stay attached and are only disabled, ready for CreateTemplateEntity to enable
    // them.
    entity->SetActive(false);
    entity->ClearAllStates();
    entityTemplatePool[entity->_templateName].push_back(entity);
}

void EntityManager::DestroyAllEntities(bool ignoreSingletonEntity) {
    // Each entity leaves its slot before it is torn down, so a hook that destroys another entity
    // by id meets only entities that are still whole.
    size_t count = entities.size();
    // Starts after the two reserved slots. The count fixes the walk to the slots present at the
    // start, and the second bound covers a hook that shrinks the table meanwhile.
    for (size_t i = 2; i < count && i < entities.size(); ++i) {
        if (!entities[i]) continue;
        auto entity = std::move(entities[i]);
        DestroyToPool(entity);
    }
    // Moved into a local first, so a hook that reaches the template pool cannot change the map
    // being walked.
    auto templates = std::move(entityTemplatePool);
    entityTemplatePool.Clear();
    for (auto &[name, stack] : templates)
        for (auto &entity : stack) DestroyToPool(entity);

    bool singletonActive = entities.size() > 1 && entities[1] == singletonEntity;
    if (!ignoreSingletonEntity && singletonActive) {
        // The singleton is torn down in place and not pooled; its member keeps it, inactive, for a
        // later InitSingletonEntity.
        singletonEntity->Destroy();
        singletonEntity->_id = EntityId::Null;
    }
    freeEntityIds.clear();
    entities.clear();
    versionByEntity.clear();
    tagToEntities.Clear();
    // The clear above also removed slots 0 and 1, and ActiveSingletonEntity writes to slot 1
    // without checking the size.
    AddReservedSlots();

    if (ignoreSingletonEntity) {
        // Only an activated singleton had slot 1; one never activated stays out of the table.
        if (singletonActive) entities[1] = singletonEntity;
        CheckEntityGlobalEvents(false);
        for (auto &[eventType, set] : globalEventEntities) {
            // Noted before the clear, so that a singleton that stays alive also stays subscribed
            // while the other entities are dropped.
            bool hadSingleton = set.Contains(singleEntityId);
            set.Clear();
            if (hadSingleton) set.Add(singleEntityId);
        }
    } else {
        CheckEntityGlobalEvents(false);
        for (auto &[eventType, set] : globalEventEntities) set.Clear();
    }
}

// ---- singleton

void EntityManager::InitSingletonEntity(IEntityConfig &entityConfig, bool activeSingletonEntity) {
    if (singletonEntity->_active) throw ZemraException("单例实体已经被初始化");
    entityConfig.Deserialize(*singletonEntity, *componentManager);
    // Whatever name and tags the configuration set are replaced: the singleton has a fixed name
    // and starts without tags.
    singletonEntity->_templateName = "Singleton";
    singletonEntity->_tags.clear();
    if (activeSingletonEntity) ActiveSingletonEntity();
}

void EntityManager::ActiveSingletonEntity() {
    if (singletonEntity->_active) throw ZemraException("单例实体已经被激活");
    // Written straight into slot 1, because AddEntity would give it an ordinary slot. The slot,
    // flag and id are in place before OnAdd, so Enter hooks can look the singleton up by id.
    entities[1] = singletonEntity;
    singletonEntity->_active = true;
    singletonEntity->_id = singleEntityId;
    singletonEntity->OnAdd(*this);
}

// ---- tags

void EntityManager::AddEntityTag(EntityId entityId, int tag) { tagToEntities[tag].Add(entityId); }

void EntityManager::RemoveEntityTag(EntityId entityId, int tag) {
    // Uses find, since indexing with an unknown tag would create an empty set and make
    // GetEntitiesByTag return true for it.
    auto it = tagToEntities.find(tag);
    if (it != tagToEntities.end()) it->second.Remove(entityId);
}

// ---- frame

void EntityManager::RunPass(bool &flag, const std::function<void()> &pass) {
    // A hook may drop the game's last reference to this manager.
    auto keep = weak_from_this().lock();
    {
        flag = true;
        // Cleared however the pass ends: a manager left "updating" could never be destroyed.
        detail::ResetOnExit<bool> reset(flag, false);
        pass();
    }
    // Runs after the flag has been lowered. If one pass is nested in the other, the outer flag is
    // still up and the parked entities wait for the outer pass to end. A pass that throws skips
    // this line, so they stay until a later pass completes.
    if (!_updating && !_fixedUpdating) _droppedDuringPass.clear();
}

void EntityManager::Update() {
    RunPass(_updating, [this] { componentManager->Update(); });
}

void EntityManager::FixedUpdate() {
    RunPass(_fixedUpdating, [this] { componentManager->FixedUpdate(); });
}

} // namespace zemra
