/*
 * Hands the stored template name, tags and component configurations to the shared FillEntity.
 */
#include "zemra/ecs/entity_config.h"

#include "zemra/ecs/detail/fill_entity.h"

namespace zemra {

void EntityConfig::Deserialize(Entity &entity, ComponentManager &componentManager) {
    detail::FillEntity(entity, componentManager, _templateName, _tags, Components);
}

} // namespace zemra
