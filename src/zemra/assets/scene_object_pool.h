// Pools of scene-object instances per object template, for objects made and dropped often
// (bullets, enemies, effects). Templates are addressed by an integer id (address = prefix + id +
// the template file extension) or by an address string (given the next address id); the template
// must have been loaded through AssetManager before the first instance is made. Each instance
// comes wrapped in an ObjectRes that records where it goes back to. Games derive their pool (the
// constructor is protected) and may supply their own wrapper creator. Main thread only.
#pragma once

#include "zemra/assets/single_object_pool.h"
#include "zemra/base/ordered_map.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemra {

class SceneObjectPool {
public:
    virtual ~SceneObjectPool() = default;
    SceneObjectPool(const SceneObjectPool &) = delete;
    SceneObjectPool &operator=(const SceneObjectPool &) = delete;

    void SetPoolType(int poolType) { _poolType = poolType; }
    int PoolType() const { return _poolType; }

    template <typename T> std::shared_ptr<T> Create(int templateId) {
        return TemplatePool(templateId).Allocate<T>();
    }
    template <typename T> std::shared_ptr<T> Create(const std::string &address) {
        return AddressPool(address).Allocate<T>();
    }
    std::shared_ptr<ObjectRes> Create(int templateId) { return Create<ObjectRes>(templateId); }
    std::shared_ptr<ObjectRes> Create(const std::string &address) { return Create<ObjectRes>(address); }

    // `id` is a template id, or an address id when `useAddressId`. An id no pool of that kind has
    // throws ZemraException: the object was not made by this pool.
    void Recycle(int id, int resId, bool useAddressId);
    void Recycle(const ObjectRes::ObjectRecycle &recycle) { Recycle(recycle.TemplateId, recycle.ResId, recycle.UseAddressId); }

    void Preload(int templateId, int count) { TemplatePool(templateId).Preload(count); }
    void Preload(const std::string &address, int count) { AddressPool(address).Preload(count); }

    // Destroys every instance of every pool and forgets pools, addresses and address ids.
    void Clear();

    // The address of a template id; the full address of an address (registering it).
    const std::string &GetTemplateAddress(int templateId);
    int GetAddressId(const std::string &address);

protected:
    explicit SceneObjectPool(std::string addressPrefix, SingleObjectPool::ObjectResCreator objectResCreator = nullptr);

private:
    SingleObjectPool &TemplatePool(int templateId);
    SingleObjectPool &AddressPool(const std::string &address);

    int _poolType = 0;
    std::string _addressPrefix;
    OrderedMap<int, std::unique_ptr<SingleObjectPool>> _templatePools;
    std::unordered_map<int, std::string> _templateAddresses;
    OrderedMap<int, std::unique_ptr<SingleObjectPool>> _addressPools;
    std::unordered_map<std::string, int> _addressIds;
    std::vector<std::string> _addresses;
    SingleObjectPool::ObjectResCreator _objectResCreator;
};

} // namespace zemra
