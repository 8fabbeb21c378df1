/*
 * Out-of-line parts of the pool registry: wrapping a class's creator in a factory, retiring
 * objects over the idle cap, and lookups by object type through FindPool.
 */
#include "zemra/runtime/object_pool.h"

namespace zemra {

ObjectPool::SingleObjectPool::SingleObjectPool(const std::type_info &type, int objectType,
                                               std::function<std::shared_ptr<ObjectBase>()> creator)
    : _objectType(objectType), _type(&type) {
    Factory = std::make_unique<CustomObjectFactory<ObjectBase>>(std::move(creator));
}

void ObjectPool::ThrowUnregistered(int objectType) { throw ZemraException(format("对象类型({0})未注册", objectType)); }

// Runs the same check, hook and mark as PoolBase::Recycle but stores nothing: with a cap of 2 and
// 2 idle, a third object ends here.
void ObjectPool::DropSurplus(ObjectBase &objectBase) {
    // Checked before the hook, so a second recycle throws with the object untouched.
    if (objectBase.Recycled()) throw ZemraException(AlreadyRecycledMessage(objectBase));
    objectBase.Recycle();
    objectBase.SetRecycled(true);
}

const std::type_info *ObjectPool::GetSinglePoolType(int objectType) const {
    auto *pool = FindPool(objectType);
    return pool ? &pool->Type() : nullptr;
}

ObjectPool::SingleObjectPool *ObjectPool::GetSingleObjectPool(int objectType) const { return FindPool(objectType); }

void ObjectPool::Clear() {
    // Register puts the same pool in both maps, so walking this one clears each pool once.
    for (auto &[type, pool] : _typeToObjectPools) pool->Clear();
}

} // namespace zemra
