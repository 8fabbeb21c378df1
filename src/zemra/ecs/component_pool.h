// The pools of one game's component classes, keyed by component object type (the class's number),
// with the component type each object type maps to (by default the same number). Components come
// out with their Type set and go back through Recycle(): at most MaxCapacity idle ones are kept per
// object type (512 by default); a surplus one is dropped without further calls. Registering a
// number or a class twice, or taking an unregistered number, throws ZemraException. Shared by the
// component managers that use it; main thread only.
#pragma once

#include "zemra/core/zemra_exception.h"
#include "zemra/ecs/base_component.h"
#include "zemra/runtime/object_pool.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace zemra {

class ComponentPool {
public:
    ComponentPool() { _objectTypeToComponentType.reserve(256); }
    ComponentPool(const ComponentPool &) = delete;
    ComponentPool &operator=(const ComponentPool &) = delete;

    void SetMaxCapacity(int maxCapacity) { _maxCapacity = maxCapacity; }
    int MaxCapacity() const { return _maxCapacity; }

    template <typename T> ComponentPool &Register(int componentObjectType, int componentType) {
        static_assert(std::is_base_of_v<BaseComponent, T>, "components derive from BaseComponent");
        if (componentObjectType < 0)
            throw ZemraException(format("Component object type {0} of {1} must not be negative", componentObjectType,
                                        TypeName<T>()));
        _pool.Register<T>(componentObjectType);
        MapObjectType(componentObjectType, componentType);
        return *this;
    }
    template <typename T> ComponentPool &Register(int componentObjectType) {
        return Register<T>(componentObjectType, componentObjectType);
    }

    bool IsRegistered(int componentObjectType) const { return _pool.GetSingleObjectPool(componentObjectType); }
    // The component type an object type maps to (the number itself when not registered).
    int GetComponentType(int componentObjectType) const;
    // The simple class name registered under the number; empty when none is.
    std::string GetComponentClassName(int componentObjectType) const;
    const ObjectPool::TypeToObjectPoolMap &GetRegisterComponents() const { return _pool.TypeToObjectPools(); }
    // Idle components of one object type.
    int IdleCount(int componentObjectType) const;
    // Drops every idle component; the registrations stay.
    void Clear() { _pool.Clear(); }

    // Used by ComponentManager.
    std::shared_ptr<BaseComponent> Get(int componentObjectType);
    template <typename T> std::shared_ptr<T> Get(int componentObjectType) {
        auto component = Get(componentObjectType);
        auto typed = std::dynamic_pointer_cast<T>(component);
        if (!typed) {
            Recycle(*component);
            throw ZemraException(format("Component object type {0} is a {1}, not a {2}", componentObjectType,
                                        TypeName(*component), TypeName<T>()));
        }
        return typed;
    }
    void Recycle(BaseComponent &component);

private:
    void MapObjectType(int componentObjectType, int componentType);

    std::vector<int> _objectTypeToComponentType;
    ObjectPool _pool;
    int _maxCapacity = 512;
};

} // namespace zemra
