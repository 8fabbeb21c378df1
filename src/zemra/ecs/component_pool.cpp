/*
 * Object types are translated to component types through a table indexed by number, while the
 * wrapped object pool holds the instances. Get() stamps the mapped type on each component it hands
 * out, and Recycle() offers the component back under its object type.
 */
#include "zemra/ecs/component_pool.h"

namespace zemra {

void ComponentPool::MapObjectType(int componentObjectType, int componentType) {
    auto index = static_cast<size_t>(componentObjectType);
    // The gap is filled with each index's own number: on an empty table, mapping 3 to 7 leaves 0,
    // 1, 2, 7. Register() has already rejected negative numbers, which would become huge indexes
    // here.
    while (_objectTypeToComponentType.size() <= index)
        _objectTypeToComponentType.push_back(static_cast<int>(_objectTypeToComponentType.size()));
    _objectTypeToComponentType[index] = componentType;
}

int ComponentPool::GetComponentType(int componentObjectType) const {
    if (componentObjectType < 0 || static_cast<size_t>(componentObjectType) >= _objectTypeToComponentType.size())
        return componentObjectType;
    return _objectTypeToComponentType[componentObjectType];
}

std::string ComponentPool::GetComponentClassName(int componentObjectType) const {
    const auto *type = _pool.GetSinglePoolType(componentObjectType);
    return type ? SimpleNameOf(*type) : std::string();
}

int ComponentPool::IdleCount(int componentObjectType) const {
    auto *pool = _pool.GetSingleObjectPool(componentObjectType);
    return pool ? pool->Count() : 0;
}

std::shared_ptr<BaseComponent> ComponentPool::Get(int componentObjectType) {
    auto component = std::static_pointer_cast<BaseComponent>(_pool.Get(componentObjectType));
    component->_type = GetComponentType(componentObjectType);
    return component;
}

void ComponentPool::Recycle(BaseComponent &component) {
    auto *pool = _pool.GetSingleObjectPool(component.ObjectType());
    if (!pool || pool->Count() >= _maxCapacity) return;
    // The pool needs an owning reference, so a component that no shared_ptr owns is left alone.
    auto owned = component.weak_from_this().lock();
    if (owned) _pool.Recycle(std::move(owned));
}

} // namespace zemra
