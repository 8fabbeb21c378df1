/*
 * Registers the config class as a data asset during static initialization, binding its single list
 * field by name.
 */
#include "zemra/ecs/component_update_order_config.h"

namespace zemra {
namespace {

const auto registered = DataAssets::Register<ComponentUpdateOrderConfig>("ComponentUpdateOrderConfig")
                            .Field("ComponentTypes", &ComponentUpdateOrderConfig::ComponentTypes);

} // namespace
} // namespace zemra
