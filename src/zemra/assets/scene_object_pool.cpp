/*
 * Routes each create, preload and recycle to a SingleObjectPool kept per template id or per
 * address and made on first use. Template ids and address ids are separate numberings that may
 * overlap, so the flag in a wrapper's Recycle record picks the map on the way back. The pool type
 * is handed over when a sub-pool is made, so SetPoolType() reaches only those made after it.
 */
#include "zemra/assets/scene_object_pool.h"

#include "zemra/base/format.h"
#include "zemra/platform/catalog/object_template.h"

namespace zemra {

SceneObjectPool::SceneObjectPool(std::string addressPrefix, SingleObjectPool::ObjectResCreator objectResCreator)
    : _addressPrefix(std::move(addressPrefix)), _objectResCreator(std::move(objectResCreator)) {
    if (!_objectResCreator) _objectResCreator = ObjectRes::Create;
}

const std::string &SceneObjectPool::GetTemplateAddress(int templateId) {
    auto it = _templateAddresses.find(templateId);
    if (it == _templateAddresses.end())
        it = _templateAddresses
                 .emplace(templateId, _addressPrefix + std::to_string(templateId) + ObjectTemplate::FileExtension)
                 .first;
    return it->second;
}

int SceneObjectPool::GetAddressId(const std::string &address) {
    auto it = _addressIds.find(address);
    if (it != _addressIds.end()) return it->second;
    // The id is the index the full address is about to get, 0 for the first, so AddressPool() can
    // look it up by position.
    int id = static_cast<int>(_addresses.size());
    _addresses.push_back(_addressPrefix + address + ObjectTemplate::FileExtension);
    _addressIds.emplace(address, id);
    return id;
}

SingleObjectPool &SceneObjectPool::TemplatePool(int templateId) {
    auto &pool = _templatePools[templateId];
    if (!pool)
        pool = std::make_unique<SingleObjectPool>(_poolType, templateId, GetTemplateAddress(templateId), false,
                                                  _objectResCreator);
    return *pool;
}

SingleObjectPool &SceneObjectPool::AddressPool(const std::string &address) {
    int id = GetAddressId(address);
    auto &pool = _addressPools[id];
    if (!pool) pool = std::make_unique<SingleObjectPool>(_poolType, id, _addresses[id], true, _objectResCreator);
    return *pool;
}

void SceneObjectPool::Recycle(int id, int resId, bool useAddressId) {
    auto &pools = useAddressId ? _addressPools : _templatePools;
    auto *pool = pools.Find(id);
    if (!pool)
        throw ZemraException(format("SceneObjectPool: no pool for {0} {1}; the object was not created by this pool",
                                    useAddressId ? "address id" : "template id", id));
    (*pool)->Recycle(resId);
}

void SceneObjectPool::Clear() {
    // Dropping a SingleObjectPool does not destroy its instances or release its template
    // references, so each one is cleared before the maps let go of it.
    for (auto &[id, pool] : _templatePools) pool->Clear();
    for (auto &[id, pool] : _addressPools) pool->Clear();
    _templatePools.Clear();
    _addressPools.Clear();
    _addresses.clear();
    _addressIds.clear();
    _templateAddresses.clear();
}

} // namespace zemra
