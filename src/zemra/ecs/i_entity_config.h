// What an entity and its components are built from: IEntityConfig fills a fresh entity (template
// name, tags, components); IComponentConfig names the component object type to create and copies
// its configured values into the new component. EntityConfig (code) and EntityAsset (content)
// implement them.
#pragma once

#include <string>
#include <vector>

namespace zemra {

class BaseComponent;
class ComponentManager;
class Entity;

class IComponentConfig {
public:
    virtual ~IComponentConfig() = default;
    virtual int ComponentObjectType() const = 0;
    virtual void SetComponentObjectType(int componentObjectType) = 0;
    virtual void Deserialize(BaseComponent &component) = 0;
};

class IEntityConfig {
public:
    virtual ~IEntityConfig() = default;
    virtual const std::string &TemplateName() const = 0;
    virtual const std::vector<int> &Tags() const = 0;
    virtual void Deserialize(Entity &entity, ComponentManager &componentManager) = 0;
};

} // namespace zemra
