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
    class SingleObjectPool : public PoolBase<ObjectBase> {
    public:
        SingleObjectPool(const std::type_info &type, int objectType,
                         std::function<std::shared_ptr<ObjectBase>()> creator);

        // Stamps the object with the pool's object type.
        std::shared_ptr<ObjectBase> Allocate() override;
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
        _typeToObjectPools.emplace(objectType, std::move(pool));
    }

    template <typename T> std::shared_ptr<T> Get() {
        auto it = _objectPools.find(typeid(T));
        if (it == _objectPools.end()) throw ZemraException("对象(" + TypeName<T>() + ")未被注册");
        return std::static_pointer_cast<T>(it->second->Allocate());
    }

    std::shared_ptr<ObjectBase> Get(int objectType);
    // Null when the object type is not registered.
    std::shared_ptr<ObjectBase> GetNoCheck(int objectType);
    void Recycle(std::shared_ptr<ObjectBase> objectBase);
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
    ObjectPoolMap _objectPools;
    TypeToObjectPoolMap _typeToObjectPools;
    int _maxCapacity = 0;
};

} // namespace zemra
