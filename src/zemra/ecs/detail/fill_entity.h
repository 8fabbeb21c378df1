// How both entity configurations fill an entity: every component configuration is checked against
// the pool first (object type registered, no two components of one type, none the entity already
// has), so a bad configuration throws ZemraException before anything is created; then the
// template name, the tags and the components in order. Allocates nothing.
#pragma once

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/entity.h"
#include "zemra/ecs/i_entity_config.h"

#include <string>
#include <vector>

namespace zemra::detail {

// `configs` holds pointers (plain or smart) to IComponentConfig implementations.
template <typename Configs>
void FillEntity(Entity &entity, ComponentManager &componentManager, const std::string &templateName,
                const std::vector<int> &tags, const Configs &configs) {
    const auto &pool = componentManager.ComponentPool();
    for (size_t i = 0; i < configs.size(); ++i) {
        const IComponentConfig *config = &*configs[i];
        if (!configs[i])
            throw ZemraException(format("Entity configuration '{0}' has an empty component entry", templateName));
        int objectType = config->ComponentObjectType();
        if (!pool.IsRegistered(objectType))
            throw ZemraException(format("Entity configuration '{0}': component object type {1} is not registered",
                                        templateName, objectType));
        int componentType = pool.GetComponentType(objectType);
        bool twice = entity.HasComponent(componentType);
        for (size_t j = 0; j < i && !twice; ++j)
            twice = pool.GetComponentType(configs[j]->ComponentObjectType()) == componentType;
        if (twice)
            throw ZemraException(format("Entity configuration '{0}': two components of type {1} ({2})", templateName,
                                        componentType, pool.GetComponentClassName(objectType)));
    }
    entity.SetTemplateName(templateName);
    if (!tags.empty()) entity.AddTags(tags);
    for (const auto &config : configs) {
        auto component = componentManager.CreateComponent(config->ComponentObjectType());
        try {
            config->Deserialize(*component);
        } catch (...) {
            componentManager.ComponentPool().Recycle(*component);
            throw;
        }
        entity.AddComponent(std::move(component));
    }
}

} // namespace zemra::detail
