#include "zemra/ecs/entity_asset.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/entity_config.h"

namespace zemra {

const bool EntityAsset::registered = (DataAssets::Register<EntityAsset>("EntityAsset")
                                          .Field("components", &EntityAsset::components)
                                          .Field("templateName", &EntityAsset::templateName)
                                          .Field("tags", &EntityAsset::tags),
                                      true);

void EntityAsset::Deserialize(Entity &entity, ComponentManager &componentManager) {
    // Resolve every name before storing any, so a failing asset is left as it was.
    std::vector<int> resolved(components.size(), -1);
    for (size_t i = 0; i < components.size(); ++i) {
        auto &asset = components[i];
        if (!asset) throw ZemraException(format("EntityAsset '{0}' has an empty component entry", name));
        if (asset->ComponentObjectType() != -1) continue;
        if (!ComponentManager::TryGetComponentTypeValue(asset->name, resolved[i]))
            throw ZemraException(format("EntityAsset '{0}': component '{1}' is not registered "
                                        "(ComponentManager::AddComponentNameType)",
                                        name, asset->name));
    }
    for (size_t i = 0; i < components.size(); ++i)
        if (resolved[i] != -1) components[i]->SetComponentObjectType(resolved[i]);
    std::vector<IComponentConfig *> configs;
    configs.reserve(components.size());
    for (auto &asset : components) configs.push_back(asset.get());
    EntityConfig::Fill(entity, componentManager, templateName, tags, configs);
}

} // namespace zemra
