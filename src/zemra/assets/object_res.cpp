/*
 * Binds a wrapper to its scene object; the link variant runs the base binding first and tolerates
 * null.
 */
#include "zemra/assets/object_res.h"

#include "zemra/ecs/entity_link.h"

namespace zemra {

void ObjectRes::Init(SceneObject *instance) {
    Instance = instance;
    Transform = instance;
}

// Ignores its argument: SingleObjectPool::create() calls Init() afterwards.
std::shared_ptr<ObjectRes> ObjectRes::Create(SceneObject *) { return std::make_shared<ObjectRes>(); }

void ObjectResWithEntityLink::Init(SceneObject *instance) {
    ObjectRes::Init(instance);
    EntityLink = instance ? instance->GetBehaviour<zemra::EntityLink>() : nullptr;
}

std::shared_ptr<ObjectRes> ObjectResWithEntityLink::Create(SceneObject *) {
    return std::make_shared<ObjectResWithEntityLink>();
}

} // namespace zemra
