// A component configuration shipped as content: a data asset whose own name is the component's
// registered name (ComponentManager::AddComponentNameType) and whose subclass, written by the
// game, copies its fields into the component. The game registers each subclass with
// ComponentAsset::Register<T>("ClassName"), which also maps the "ComponentObjectType" field.
#pragma once

#include "zemra/ecs/i_entity_config.h"
#include "zemra/platform/engine/data_asset.h"

#include <string>

namespace zemra {

class ComponentAsset : public DataAsset, public IComponentConfig {
public:
    // -1 until resolved from the asset's name (EntityAsset does this once per asset).
    int ComponentObjectType() const override { return _componentObjectType; }
    void SetComponentObjectType(int componentObjectType) override { _componentObjectType = componentObjectType; }
    void Deserialize(BaseComponent &baseComponent) override = 0;

    //   static const auto registered = ComponentAsset::Register<MoveAsset>("MoveAsset").Field("Speed", &MoveAsset::Speed);
    template <typename T> static DataAssets::Builder<T> Register(const std::string &className) {
        static_assert(std::is_base_of_v<ComponentAsset, T>, "component assets derive from ComponentAsset");
        return DataAssets::Register<T>(className).Field("ComponentObjectType", &ComponentAsset::_componentObjectType);
    }

private:
    int _componentObjectType = -1;
};

} // namespace zemra
