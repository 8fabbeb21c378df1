// A registry of pools for ObjectBase subclasses, one per class, keyed by an int object type.
// Objects it hands out carry their object type, and Recycle() puts each back into its own pool;
// an object whose type is unknown, or whose class is not the one registered for its type, is
// dropped. With SetMaxCapacity(n) at most n idle objects are kept per type. Misuse (a type or class
// registered twice, an unknown type or class, an object recycled twice) throws ZemraException and
// leaves the registry unchanged. Objects in use are not tracked. Main thread only.
#pragma once

#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/detail/dense_index.h"
#include "zemra/runtime/object_base.h"
#include "zemra/runtime/pool_base.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace zemra {

class ObjectPool {
public:
    // The pool of one registered class.
    // Final: the registry makes its pools itself.
    class SingleObjectPool final : public PoolBase<ObjectBase> {
    public:
        SingleObjectPool(const std::type_info &type, int objectType,
                         std::function<std::shared_ptr<ObjectBase>()> creator);

        // Stamps the object with the pool's object type.
        std::shared_ptr<ObjectBase> Allocate() override {
            auto obj = PoolBase<ObjectBase>::Allocate();
            obj->objectType = _objectType;
            return obj;
        }
        const std::type_info &Type() const { return *_type; }
        int ObjectType() const { return _objectType; }

    private:
        int _objectType;
        const std::type_info *_type;
    };

    using ObjectPoolMap = std::unordered_map<std::type_index, std::shared_ptr<SingleObjectPool>>;
    using TypeToObjectPoolMap = std::unordered_map<int, std::shared_ptr<SingleObjectPool>>;

    template <typename T> void Register(int objectType) {
        static_assert(std::is_base_of_v<ObjectBase, T>, "ObjectPool registers ObjectBase subclasses");
        static_assert(std::is_default_constructible_v<T>, "ObjectPool creates objects with their default constructor");
        if (_typeToObjectPools.count(objectType))
            throw ZemraException(format("对象({0})[{1}]已经存在", TypeName<T>(), objectType));
        auto existing = _objectPools.find(typeid(T));
        if (existing != _objectPools.end())
            throw ZemraException(format("ObjectPool: class {0} is already registered under object type {1}",
                                        TypeName<T>(), existing->second->ObjectType()));
        auto pool = std::make_shared<SingleObjectPool>(
            typeid(T), objectType, [] { return std::static_pointer_cast<ObjectBase>(std::make_shared<T>()); });
        _objectPools.emplace(typeid(T), pool);
        _densePools.Set(objectType, pool.get());
        _typeToObjectPools.emplace(objectType, std::move(pool));
    }

    template <typename T> std::shared_ptr<T> Get() {
        auto it = _objectPools.find(typeid(T));
        if (it == _objectPools.end()) throw ZemraException("对象(" + TypeName<T>() + ")未被注册");
        return std::static_pointer_cast<T>(it->second->Allocate());
    }

    std::shared_ptr<ObjectBase> Get(int objectType) {
        auto *pool = FindPool(objectType);
        if (!pool) ThrowUnregistered(objectType);
        return pool->Allocate();
    }
    // Null when the object type is not registered.
    std::shared_ptr<ObjectBase> GetNoCheck(int objectType) {
        auto *pool = FindPool(objectType);
        return pool ? pool->Allocate() : nullptr;
    }
    void Recycle(std::shared_ptr<ObjectBase> objectBase) {
        if (!objectBase) return;
        auto *pool = FindPool(objectBase->ObjectType());
        // An object not made by this registry (its class is not the one of its type) would
        // otherwise be handed out later as the wrong class.
        const ObjectBase &object = *objectBase;
        if (!pool || typeid(object) != pool->Type()) return;
        if (_maxCapacity > 0 && pool->Count() >= _maxCapacity)
            DropSurplus(*objectBase);
        else
            pool->Recycle(std::move(objectBase));
    }
    // Most idle objects kept per type; 0 (the default) keeps all.
    void SetMaxCapacity(int maxCapacity) { _maxCapacity = maxCapacity; }

    // The class registered under an object type, or null.
    const std::type_info *GetSinglePoolType(int objectType) const;
    // The pool of an object type, or null.
    SingleObjectPool *GetSingleObjectPool(int objectType) const;
    // Empties every pool's idle objects; the registrations stay.
    void Clear();

    const ObjectPoolMap &ObjectPools() const { return _objectPools; }
    const TypeToObjectPoolMap &TypeToObjectPools() const { return _typeToObjectPools; }

private:
    SingleObjectPool *FindPool(int objectType) const {
        if (_densePools.Covers(objectType)) return _densePools.Find(objectType);
        auto it = _typeToObjectPools.find(objectType);
        return it == _typeToObjectPools.end() ? nullptr : it->second.get();
    }
    [[noreturn]] static void ThrowUnregistered(int objectType);
    static void DropSurplus(ObjectBase &objectBase);

    ObjectPoolMap _objectPools;
    detail::DenseIndex<SingleObjectPool> _densePools;
    TypeToObjectPoolMap _typeToObjectPools;
    int _maxCapacity = 0;
};

} // namespace zemra
