/*
 * Makes, lends and takes back the instances of one template. _objectResList holds the wrappers in
 * creation order with a flag at the same index in _idle, while _stack holds the ones ready for
 * reuse. Take() pops the stack or falls back on create(), and Recycle() finds the wrapper by index
 * and pushes it back. A wrapper stays listed until Clear() even when its instance is gone, so
 * indexes never shift.
 */
#include "zemra/assets/single_object_pool.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/format.h"
#include "zemra/platform/engine/engine.h"

namespace zemra {

SingleObjectPool::SingleObjectPool(int poolType, int templateId, std::string templateAddress, bool useAddressId,
                                   ObjectResCreator objectResCreator)
    : _poolType(poolType), _templateId(templateId), _templateAddress(std::move(templateAddress)),
      _useAddressId(useAddressId), _objectResCreator(std::move(objectResCreator)) {
    if (!_objectResCreator) _objectResCreator = ObjectRes::Create;
}

std::shared_ptr<ObjectRes> SingleObjectPool::create() {
    // Throws as AssetManager does for a template that is not loaded; each creation holds one
    // reference of it until Clear().
    auto objectTemplate = AssetManager::GetAsset<ObjectTemplate>(_templateAddress);
    if (!objectTemplate)
        throw ZemraException(format("{0} is not an object template", _templateAddress));
    SceneObject *instance = nullptr;
    std::shared_ptr<ObjectRes> res;
    try {
        instance = objectTemplate->Instantiate();
        res = _objectResCreator(instance);
        if (!res) throw ZemraException(format("{0}: the wrapper creator gave no wrapper", _templateAddress));
        // The list size before the push is the new index. The record is filled before Init(), so a
        // derived Init() can read it.
        res->Recycle = ObjectRes::ObjectRecycle{_poolType, _templateId, static_cast<int>(_objectResList.size()),
                                                _useAddressId};
        res->Init(instance);
    } catch (...) {
        // A failed creation is not listed, so Clear() would miss it; its instance and template
        // reference are given back here.
        if (instance) Engine::DestroyImmediate(instance);
        AssetManager::Release<ObjectTemplate>(_templateAddress);
        throw;
    }
    _objectResList.push_back(res);
    _idle.push_back(false);
    return res;
}

std::shared_ptr<ObjectRes> SingleObjectPool::Take() {
    std::shared_ptr<ObjectRes> res;
    // Last in, first out: with 0, 1, 2 stacked and 2 destroyed, 2 is dropped and 1 is handed out.
    while (!_stack.empty() && !res) {
        res = std::move(_stack.back());
        _stack.pop_back();
        // An instance destroyed while idle (a scene change) is gone for good.
        if (!res->Instance) res = nullptr;
    }
    if (!res) res = create();
    _idle[res->Recycle.ResId] = false;
    res->Instance->SetActive(true);
    res->Reset();
    return res;
}

void SingleObjectPool::Preload(int count) {
    // Counts idle instances, not created ones: with 3 idle, a count of 5 makes two more and a
    // count of 2 makes none.
    while (Count() < count) {
        auto res = create();
        res->Instance->SetActive(false);
        _idle[res->Recycle.ResId] = true;
        _stack.push_back(std::move(res));
    }
}

void SingleObjectPool::Recycle(int id) {
    if (id < 0 || id >= CreatedCount())
        throw ZemraException(format("{0}: no instance {1} was created by this pool", _templateAddress, id));
    // A second push of the same wrapper would let two Take() calls hand out one instance.
    if (_idle[id]) throw ZemraException(format("{0}: instance {1} is already back in its pool", _templateAddress, id));
    auto &res = _objectResList[id];
    SceneObject *instance = res->Instance.Get();
    if (!instance) return; // destroyed by the game: nothing to keep
    instance->SetActive(false);
    instance->SetParent(nullptr);
    _idle[id] = true;
    _stack.push_back(res);
}

void SingleObjectPool::Clear() {
    for (auto &res : _objectResList) {
        if (SceneObject *instance = res->Instance.Get()) Engine::Destroy(instance);
        AssetManager::Release<ObjectTemplate>(_templateAddress);
    }
    _stack.clear();
    _objectResList.clear();
    _idle.clear();
}

} // namespace zemra
