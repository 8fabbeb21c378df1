#include "zemra/runtime/object_pool.h"

namespace zemra {

ObjectPool::SingleObjectPool::SingleObjectPool(const std::type_info &type, int objectType,
                                               std::function<std::shared_ptr<ObjectBase>()> creator)
    : _objectType(objectType), _type(&type) {
    Factory = std::make_unique<CustomObjectFactory<ObjectBase>>(std::move(creator));
}

std::shared_ptr<ObjectBase> ObjectPool::SingleObjectPool::Allocate() {
    auto obj = PoolBase<ObjectBase>::Allocate();
    obj->objectType = _objectType;
    return obj;
}

std::shared_ptr<ObjectBase> ObjectPool::Get(int objectType) {
    auto it = _typeToObjectPools.find(objectType);
    if (it == _typeToObjectPools.end()) throw ZemraException(format("对象类型({0})未注册", objectType));
    return it->second->Allocate();
}

std::shared_ptr<ObjectBase> ObjectPool::GetNoCheck(int objectType) {
    auto it = _typeToObjectPools.find(objectType);
    return it == _typeToObjectPools.end() ? nullptr : it->second->Allocate();
}

void ObjectPool::Recycle(std::shared_ptr<ObjectBase> objectBase) {
    if (!objectBase) return;
    auto it = _typeToObjectPools.find(objectBase->ObjectType());
    // An object not made by this registry (its class is not the one of its type) would otherwise be
    // handed out later as the wrong class.
    if (it == _typeToObjectPools.end() || typeid(*objectBase) != it->second->Type()) return;
    auto &pool = *it->second;
    if (_maxCapacity > 0 && pool.Count() >= _maxCapacity) {
        if (objectBase->Recycled()) throw ZemraException(AlreadyRecycledMessage(*objectBase));
        objectBase->Recycle();
        objectBase->SetRecycled(true);
        return;
    }
    pool.Recycle(std::move(objectBase));
}

const std::type_info *ObjectPool::GetSinglePoolType(int objectType) const {
    auto it = _typeToObjectPools.find(objectType);
    return it == _typeToObjectPools.end() ? nullptr : &it->second->Type();
}

ObjectPool::SingleObjectPool *ObjectPool::GetSingleObjectPool(int objectType) const {
    auto it = _typeToObjectPools.find(objectType);
    return it == _typeToObjectPools.end() ? nullptr : it->second.get();
}

void ObjectPool::Clear() {
    for (auto &[type, pool] : _typeToObjectPools) pool->Clear();
}

} // namespace zemra
