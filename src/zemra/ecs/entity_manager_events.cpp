// EntityManager: entity, global and singleton events, and the check of global registrations.
#include "zemra/base/format.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/entity_manager.h"

namespace zemra {

void EntityManager::SendEvent(EntityId entityId, int eventType, EntityEventArgs *eventArgs) {
    if (Entity *entity = Resolve(entityId)) entity->SendEvent(eventType, eventArgs);
}

void EntityManager::AddGlobalEvent(int eventType, const Entity &entity) {
    globalEventEntities[eventType].Add(entity.Id());
}

void EntityManager::RemoveGlobalEvent(int eventType, const Entity &entity) {
    if (auto *set = globalEventEntities.Find(eventType)) set->Remove(entity.Id());
}

void EntityManager::SendGlobalEvent(int eventType, EntityEventArgs *eventArgs) {
    auto *set = globalEventEntities.Find(eventType);
    if (!set) return;
    // The ids are copied to the shared buffer, so registrations made or dropped by receivers do
    // not change this send; a nested send works on its own stretch after ours.
    ++_inDispatch;
    size_t start = _dispatchEventEntities.size();
    set->ForEach([&](const EntityId &id) { _dispatchEventEntities.push_back(id); });
    size_t end = _dispatchEventEntities.size();
    bool autoRecycle = eventArgs && eventArgs->AutoRecycle;
    if (eventArgs) eventArgs->AutoRecycle = false;
    struct EndDispatch {
        EntityManager &manager;
        ~EndDispatch() {
            if (--manager._inDispatch == 0) manager._dispatchEventEntities.clear();
        }
    } endDispatch{*this};
    for (size_t i = start; i < end; ++i) {
        EntityId id = _dispatchEventEntities[i];
        if (Entity *entity = Resolve(id))
            entity->SendEvent(eventType, eventArgs);
        else if (auto *current = globalEventEntities.Find(eventType))
            current->Remove(id);
    }
    if (eventArgs) {
        eventArgs->AutoRecycle = autoRecycle;
        eventArgs->TryRecycle();
    }
}

void EntityManager::CheckEntityGlobalEvents(bool throwException) {
    for (auto &[eventType, set] : globalEventEntities) {
        for (const EntityId &id : set.Members()) {
            if (Exists(id)) continue;
            auto message = format("实体（{0}）未在销毁时注销全局事件（{1}）", id.ToString(), eventType);
            if (throwException) throw ZemraException(message);
            Logger::Warn(message);
        }
    }
}

} // namespace zemra
