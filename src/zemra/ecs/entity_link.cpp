/*
 * Registers the behaviour under its scene name during static initialisation.
 */
#include "zemra/ecs/entity_link.h"

#include "zemra/platform/engine/behaviour_types.h"

namespace zemra {
namespace {

const auto registered = BehaviourTypes::Register<EntityLink>("EntityLink");

} // namespace
} // namespace zemra
