// An entity configuration shipped as content: the data asset "EntityAsset" with its component
// assets inline ({"class": "EntityAsset", "fields": {"templateName": "Bullet", "tags": [1],
// "components": [{"class": "MoveAsset", "name": "Move", "fields": {...}}]}}). A component asset
// whose object type is -1 is resolved from its name the first time the asset is used. Every name
// and object type is checked before anything is created: an unknown one throws ZemraException
// naming it and leaves the entity untouched.
#pragma once

#include "zemra/ecs/component_asset.h"

#include <memory>
#include <vector>

namespace zemra {

class EntityAsset : public DataAsset, public IEntityConfig {
public:
    std::vector<std::shared_ptr<ComponentAsset>> &Components() { return components; }
    const std::string &TemplateName() const override { return templateName; }
    void SetTemplateName(std::string name) { templateName = std::move(name); }
    const std::vector<int> &Tags() const override { return tags; }
    void SetTags(std::vector<int> value) { tags = std::move(value); }

    void Deserialize(Entity &entity, ComponentManager &componentManager) override;

private:
    static const bool registered;

    std::vector<std::shared_ptr<ComponentAsset>> components;
    std::string templateName;
    std::vector<int> tags;
};

} // namespace zemra
