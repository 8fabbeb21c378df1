// EntityConfig: an entity configuration built in code (template name, tags, component
// configurations). Deserialize checks every component configuration against the pool first (each
// object type registered, no two components of one type, none the entity already has), so a bad
// configuration throws ZemraException naming the problem before anything is created.
#pragma once

#include "zemra/ecs/i_entity_config.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class EntityConfig : public IEntityConfig {
public:
    std::vector<std::shared_ptr<IComponentConfig>> Components;

    const std::string &TemplateName() const override { return _templateName; }
    void SetTemplateName(std::string templateName) { _templateName = std::move(templateName); }
    const std::vector<int> &Tags() const override { return _tags; }
    void SetTags(std::vector<int> tags) { _tags = std::move(tags); }

    void Deserialize(Entity &entity, ComponentManager &componentManager) override;

private:
    std::string _templateName;
    std::vector<int> _tags;
};

} // namespace zemra
