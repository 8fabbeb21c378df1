#include "zemra/ecs/debug/debug_entity_manager.h"

namespace zemra {

DebugEntityManager::DebugEntityManager(std::string name, std::shared_ptr<zemra::ComponentPool> componentPool,
                                       int maxCapacityInPool, int preloadEntityCount)
    : EntityManager(std::move(name), std::make_unique<zemra::DebugComponentManager>(std::move(componentPool))) {
    Initialize(maxCapacityInPool, preloadEntityCount);
}

const std::vector<int> &DebugEntityManager::TagToEntitiesInt() const {
    // Rebuilt at each read into the kept array: tags indexed after an earlier read must show too.
    _tagToEntitiesInt.clear();
    for (const auto &[tag, set] : tagToEntities) _tagToEntitiesInt.push_back(tag);
    return _tagToEntitiesInt;
}

int DebugEntityManager::EntityCount() const {
    int count = 0;
    for (size_t i = 1; i < entities.size(); ++i) count += entities[i] ? 1 : 0;
    return count;
}

void DebugEntityManager::StepUpdate() {
    RunPass(_updating, [this] { DebugComponentManager().StepUpdate(); });
}

} // namespace zemra
