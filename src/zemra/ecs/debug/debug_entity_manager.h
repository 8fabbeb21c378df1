// An entity manager for profiling and inspection: its component manager is a
// DebugComponentManager, and its internal tables are readable (pools, template pools, tag and
// global-event indexes). StepUpdate() single-steps a paused world as Update() would run it.
// Create with std::make_shared. Main thread only.
#pragma once

#include "zemra/ecs/debug/debug_component_manager.h"
#include "zemra/ecs/entity_manager.h"

namespace zemra {

class DebugEntityManager : public EntityManager {
public:
    DebugEntityManager(std::string name, std::shared_ptr<zemra::ComponentPool> componentPool,
                       int maxCapacityInPool = 128, int preloadEntityCount = 32);

    const OrderedMap<std::string, EntityStack> &EntityTemplatePool() const { return entityTemplatePool; }
    const EntityStack &EntityPool() const { return entityPool; }
    const OrderedMap<int, EntitySet> &TagToEntities() const { return tagToEntities; }
    const OrderedMap<int, EntitySet> &GlobalEventEntities() const { return globalEventEntities; }
    zemra::DebugComponentManager &DebugComponentManager() const {
        return static_cast<zemra::DebugComponentManager &>(*componentManager);
    }
    // The tags that have an index set, in the order they were first indexed.
    const std::vector<int> &TagToEntitiesInt() const;
    // Slots that hold an entity (the activated singleton included), and the table's size.
    int EntityCount() const;
    int SlotCount() const { return static_cast<int>(entities.size()); }
    int FreeSlotCount() const { return static_cast<int>(freeEntityIds.size()); }

    // One frame of a paused world: the component manager's StepUpdate() run as Update() runs it.
    void StepUpdate();

private:
    mutable std::vector<int> _tagToEntitiesInt;
};

} // namespace zemra
