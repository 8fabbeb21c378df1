// Pools of entity event arguments, one per argument class, created on first use. Get<T>() hands
// out a T (a reused one has its recycled mark cleared and Reuse() called); Recycle() gives an
// argument back to the pool of its exact class, or does nothing when that class has no pool.
// Recycling an argument that is already in its pool throws ZemraException "对象（T）已经被回收了".
// Process-wide, reset between tests; main thread only.
#pragma once

#include "zemra/ecs/entity_event_args.h"
#include "zemra/runtime/pool_base.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace zemra {

// The pool of one argument class; its factory constructs the class with its default constructor.
class EntityEventPool : public PoolBase<EntityEventArgs> {
public:
    template <typename T> static std::unique_ptr<EntityEventPool> For() {
        auto pool = std::unique_ptr<EntityEventPool>(new EntityEventPool());
        pool->Factory = std::make_unique<CustomObjectFactory<EntityEventArgs>>(
            [] { return std::static_pointer_cast<EntityEventArgs>(std::make_shared<T>()); });
        return pool;
    }

private:
    EntityEventPool() = default;
};

class EntityEventHelper {
public:
    template <typename T> static std::shared_ptr<T> Get() {
        static_assert(std::is_base_of_v<EntityEventArgs, T>, "entity events carry EntityEventArgs");
        auto &pool = Pools()[std::type_index(typeid(T))];
        if (!pool) pool = EntityEventPool::For<T>();
        return std::static_pointer_cast<T>(pool->Allocate());
    }
    static void Recycle(EntityEventArgs &eventArgs);
    // Forgets every pool.
    static void Clear();

private:
    static std::unordered_map<std::type_index, std::unique_ptr<EntityEventPool>> &Pools();
};

} // namespace zemra
