/*
 * Fills an entity from a content asset. Empty entries are refused, component assets with object
 * type -1 are resolved by name, and FillEntity does the rest. Resolved types are stored in the
 * component assets, so later uses skip the lookup.
 */
#include "zemra/ecs/entity_asset.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/component_manager.h"
#include "zemra/ecs/detail/fill_entity.h"

namespace zemra {

// Runs during static initialisation; the comma expression discards the builder's result and yields
// true. The strings are the field names that content uses.
const bool EntityAsset::registered = (DataAssets::Register<EntityAsset>("EntityAsset")
                                          .Field("components", &EntityAsset::components)
                                          .Field("templateName", &EntityAsset::templateName)
                                          .Field("tags", &EntityAsset::tags),
                                      true);

void EntityAsset::Deserialize(Entity &entity, ComponentManager &componentManager) {
    bool unresolved = false;
    for (auto &asset : components) {
        if (!asset) throw ZemraException(format("EntityAsset '{0}' has an empty component entry", name));
        unresolved = unresolved || asset->ComponentObjectType() == -1;
    }
    if (unresolved) {
        // Every name first, then store them, so a failing asset is left as it was.
        std::vector<int> resolved(components.size(), -1);
        for (size_t i = 0; i < components.size(); ++i) {
            if (components[i]->ComponentObjectType() != -1) continue;
            if (!ComponentManager::TryGetComponentTypeValue(components[i]->name, resolved[i]))
                throw ZemraException(format("EntityAsset '{0}': component '{1}' is not registered "
                                            "(ComponentManager::AddComponentNameType)",
                                            name, components[i]->name));
        }
        // An entry still at -1 here already had its object type and is left alone. Nothing is
        // stored until every lookup above has succeeded.
        for (size_t i = 0; i < components.size(); ++i)
            if (resolved[i] != -1) components[i]->SetComponentObjectType(resolved[i]);
    }
    detail::FillEntity(entity, componentManager, templateName, tags, components);
}

} // namespace zemra
