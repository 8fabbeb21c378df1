#include "zemra/ecs/entity_config.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/entity.h"

#include <unordered_set>

namespace zemra {

void EntityConfig::Deserialize(Entity &entity, ComponentManager &componentManager) {
    std::vector<IComponentConfig *> components;
    components.reserve(Components.size());
    for (auto &config : Components) components.push_back(config.get());
    Fill(entity, componentManager, _templateName, _tags, components);
}

void EntityConfig::Fill(Entity &entity, ComponentManager &componentManager, const std::string &templateName,
                        const std::vector<int> &tags, const std::vector<IComponentConfig *> &components) {
    const auto &pool = componentManager.ComponentPool();
    std::unordered_set<int> types;
    for (auto *config : components) {
        if (!config) throw ZemraException(format("Entity configuration '{0}' has an empty component entry", templateName));
        int objectType = config->ComponentObjectType();
        if (!pool.IsRegistered(objectType))
            throw ZemraException(format("Entity configuration '{0}': component object type {1} is not registered",
                                        templateName, objectType));
        int componentType = pool.GetComponentType(objectType);
        if (!types.insert(componentType).second || entity.HasComponent(componentType))
            throw ZemraException(format("Entity configuration '{0}': two components of type {1} ({2})", templateName,
                                        componentType, pool.GetComponentClassName(objectType)));
    }
    entity.SetTemplateName(templateName);
    if (!tags.empty()) entity.AddTags(tags);
    for (auto *config : components) {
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

} // namespace zemra
