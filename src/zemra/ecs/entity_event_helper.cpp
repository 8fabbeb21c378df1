/*
 * Keeps argument pools in a process-wide map keyed by class and returns used arguments to them.
 * TryRecycle clears the entity and calls Recycle.
 */
#include "zemra/ecs/entity_event_helper.h"

#include "zemra/base/reset_registry.h"

namespace zemra {

std::unordered_map<std::type_index, std::unique_ptr<EntityEventPool>> &EntityEventHelper::Pools() {
    static std::unordered_map<std::type_index, std::unique_ptr<EntityEventPool>> pools;
    static const bool registered = ResetRegistry::Register("EntityEventHelper._eventPools", [] { pools.clear(); });
    (void)registered;
    return pools;
}

void EntityEventHelper::Recycle(EntityEventArgs &eventArgs) {
    auto &pools = Pools();
    // typeid on the reference gives the object's actual class, the same key that Get<T> used.
    auto it = pools.find(std::type_index(typeid(eventArgs)));
    if (it == pools.end()) return;
    // Only an argument owned by a shared pointer can be kept by a pool.
    auto owned = std::static_pointer_cast<EntityEventArgs>(eventArgs.weak_from_this().lock());
    if (!owned) return;
    // A direct call may arrive with this cleared; the next user must start with it set.
    eventArgs.AutoRecycle = true;
    it->second->Recycle(std::move(owned));
}

void EntityEventHelper::Clear() { Pools().clear(); }

void EntityEventArgs::TryRecycle() {
    if (!AutoRecycle) return;
    Entity = nullptr;
    EntityEventHelper::Recycle(*this);
}

} // namespace zemra
