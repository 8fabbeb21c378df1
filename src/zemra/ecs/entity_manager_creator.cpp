/*
 * Resolves the names to type values, has EntityManager::Create make the manager, then gives the
 * order to its component manager, so a caller receives a manager only once the order was accepted.
 */
#include "zemra/ecs/entity_manager_creator.h"

namespace zemra {

std::shared_ptr<EntityManager> EntityManagerCreator::Create(const std::vector<std::string> &componentUpdateOrderList,
                                                            std::string name,
                                                            std::shared_ptr<zemra::ComponentPool> componentPool,
                                                            int maxCapacityInPool, int preloadEntityCount) {
    // Names first: a bad order must not leave a half-configured manager in the list of managers.
    std::vector<int> order;
    order.reserve(componentUpdateOrderList.size());
    for (const auto &componentName : componentUpdateOrderList)
        order.push_back(ComponentManager::GetComponentTypeValue(componentName));
    auto manager =
        EntityManager::Create(std::move(name), std::move(componentPool), maxCapacityInPool, preloadEntityCount);
    try {
        manager->ComponentManager().AddComponentUpdateOrder(order);
    } catch (...) {
        // Create may already have listed the manager, so a rejected order must take it off again;
        // the bare throw then passes the original exception on unchanged.
        manager->Destroy();
        throw;
    }
    return manager;
}

} // namespace zemra
