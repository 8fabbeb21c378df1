// The scene behaviour "EntityLink": ties a scene object to the entity it shows, so that code
// holding the object (a pooled instance, a touch) finds the entity. Set by the game.
#pragma once

#include "zemra/platform/engine/behaviour.h"

#include <memory>

namespace zemra {

class Entity;

class EntityLink : public Behaviour {
public:
    std::shared_ptr<zemra::Entity> Entity;
};

} // namespace zemra
