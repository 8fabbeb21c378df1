// Creates an entity manager whose update order is given by component names (as a
// ComponentUpdateOrderConfig lists them), each resolved with ComponentManager's name table. Only
// the frame update order is set this way. An unknown name throws before the manager is made.
#pragma once

#include "zemra/ecs/entity_manager.h"

namespace zemra {

class EntityManagerCreator {
public:
    static std::shared_ptr<EntityManager> Create(const std::vector<std::string> &componentUpdateOrderList,
                                                 std::string name,
                                                 std::shared_ptr<zemra::ComponentPool> componentPool,
                                                 int maxCapacityInPool = 512, int preloadEntityCount = 256);
};

} // namespace zemra
