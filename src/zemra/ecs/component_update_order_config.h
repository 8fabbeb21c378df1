// The data asset "ComponentUpdateOrderConfig": component names in update order, for
// EntityManagerCreator::Create ({"class": "ComponentUpdateOrderConfig", "fields":
// {"ComponentTypes": ["Move", "Render"]}}).
#pragma once

#include "zemra/platform/engine/data_asset.h"

#include <string>
#include <vector>

namespace zemra {

struct ComponentUpdateOrderConfig : DataAsset {
    std::vector<std::string> ComponentTypes;
};

} // namespace zemra
