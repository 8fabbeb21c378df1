/*
 * Registers SpriteRenderer as a behaviour type during static initialisation.
 */
#include "zemra/platform/catalog/sprite_renderer.h"

#include "zemra/platform/engine/behaviour_types.h"

namespace zemra {
namespace {

const auto registered = BehaviourTypes::Register<SpriteRenderer>("SpriteRenderer");

} // namespace
} // namespace zemra
