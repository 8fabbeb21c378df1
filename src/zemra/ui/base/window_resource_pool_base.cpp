#include "zemra/ui/base/window_resource_pool_base.h"

#include "zemra/base/type_name.h"
#include "zemra/base/ui_class_registry.h"
#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

namespace zemra {

const UIClassAttribute &WindowResourcePoolBase::ClassAttributeOf(const std::type_info &windowType) {
    const auto &attributes = UIClassRegistry::ClassAttributes(windowType);
    if (attributes.size() != 1)
        throw ZemraException("窗口类型（" + SimpleNameOf(windowType) +
                             "）不存在属性UIClassAttribute，请为窗口添加UIClassAttribute");
    return attributes.front();
}

void WindowResourcePoolBase::Register(const std::type_info &windowType) {
    const auto &attribute = ClassAttributeOf(windowType);
    Register(attribute.Name, attribute.Package, windowType, attribute.DepWindows);
}

void WindowResourcePoolBase::Register(const std::string &windowName, const std::string &windowAsset,
                                      const std::type_info &windowType, std::vector<std::string> depWindowNames) {
    if (_windowResources.count(windowName))
        throw ZemraException("已经注册窗口（" + windowName + "），请保持窗口名唯一");
    auto info = std::make_shared<WindowResourceInfo>();
    info->WindowName = windowName;
    info->AssetName = windowAsset;
    info->WindowType = windowType;
    info->DepWindowNames = std::move(depWindowNames);
    _windowResources.emplace(windowName, std::move(info));
}

void WindowResourcePoolBase::UnRegister(const std::string &windowName) {
    Destroy(GetResource(windowName, false));
    _windowResources.erase(windowName);
}

std::shared_ptr<WindowResourceInfo> WindowResourcePoolBase::GetResourceInfo(const std::string &windowName) const {
    auto found = _windowResources.find(windowName);
    return found == _windowResources.end() ? nullptr : found->second;
}

int32_t WindowResourcePoolBase::AddLoadedCallback(LoadedCallback callback, bool addLoadedId) {
    int32_t id = _loadedCallbackCount++;
    _loadedCallbacks.push_back(std::move(callback));
    if (_curCallbackLoadId == -1) _curCallbackLoadId = id;
    if (addLoadedId) {
        _loadedIds.push_back({id, std::nullopt});
        // Nothing before it to wait for: without this it would wait for good, and every later
        // load with it.
        if (_curCallbackLoadId == id) {
            _loadedIds.pop_back();
            OnLoadComplete(id, true);
        }
    }
    return id;
}

void WindowResourcePoolBase::LoadCollectedResources(LoadedCallback callback) {
    _isLoading = true;
    int32_t id = AddLoadedCallback(std::move(callback), false);
    // Taken out first: a load that completes inside the call may collect again.
    auto infos = std::move(_needLoadResources);
    _needLoadResources.clear();
    LoadResources(id, infos, [this](int32_t loadId, bool succeed) { OnLoadComplete(loadId, succeed); });
}

bool WindowResourcePoolBase::CollectLoadResources(const std::string &windowName) {
    return CollectNeedLoadResources(windowName, 0) > 0;
}

int32_t WindowResourcePoolBase::CollectNeedLoadResources(const std::string &windowName, int32_t needLoadResCount) {
    auto collectedBefore = _needLoadResources.size();
    _collectPath.clear();
    try {
        return needLoadResCount + Collect(windowName);
    } catch (...) {
        _needLoadResources.resize(collectedBefore);
        throw;
    }
}

// The path holds the names from the window asked for down to this one, so that a dependency cycle
// is reported instead of recursing until the stack overflows. A window reached again through
// another branch is not a cycle and is collected again.
int32_t WindowResourcePoolBase::Collect(const std::string &windowName) {
    auto &path = _collectPath;
    if (std::find(path.begin(), path.end(), windowName) != path.end()) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), windowName); it != path.end(); ++it) cycle += *it + " -> ";
        throw ZemraException("窗口（" + windowName + "）的依赖窗口形成循环：" + cycle + windowName);
    }
    auto found = _windowResources.find(windowName);
    if (found == _windowResources.end()) throw ZemraException("窗口（" + windowName + "）未注册");
    auto info = found->second;
    int32_t count = 0;
    if (!IsResourceLoaded(*info)) {
        _needLoadResources.push_back(info);
        ++count;
    }
    path.push_back(windowName);
    for (const auto &dep : info->DepWindowNames) count += Collect(dep);
    path.pop_back();
    return count;
}

// Callbacks run strictly in id order. A load that finishes before its turn waits in _loadedIds
// with its own result; a callback without a load of its own takes the result of the one that
// released it. A throwing callback does not stall the queue: the rest still run, then the first
// exception goes on to the caller.
void WindowResourcePoolBase::OnLoadComplete(int32_t loadId, bool succeed) {
    if (loadId != _curCallbackLoadId) {
        _loadedIds.push_back({loadId, succeed});
        return;
    }
    std::exception_ptr firstError;
    bool flag = succeed;
    while (true) {
        auto callback = std::move(_loadedCallbacks[_curCallbackLoadId]);
        _loadedCallbacks[_curCallbackLoadId] = nullptr;
        try {
            if (callback) callback(flag);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
        if (++_curCallbackLoadId == _loadedCallbackCount) {
            _curCallbackLoadId = -1;
            _loadedCallbackCount = 0;
            _loadedIds.clear();
            _loadedCallbacks.clear();
            _isLoading = false;
            break;
        }
        auto next = std::find_if(_loadedIds.begin(), _loadedIds.end(),
                                 [this](const LoadedId &loaded) { return loaded.id == _curCallbackLoadId; });
        if (next == _loadedIds.end()) break;
        flag = next->succeed.value_or(flag);
        _loadedIds.erase(next);
    }
    if (firstError) std::rethrow_exception(firstError);
}

std::shared_ptr<IWindowResource> WindowResourcePoolBase::GetResource(const std::string &windowName, bool create) {
    if (auto *cached = _windowResourceCache.Find(windowName)) {
        auto resource = *cached;
        resource->Reuse();
        return resource;
    }
    if (!create) return nullptr;
    auto info = GetResourceInfo(windowName);
    return info ? CreateWindowResource(info) : nullptr;
}

void WindowResourcePoolBase::Destroy(const std::shared_ptr<IWindowResource> &windowResource) {
    if (!windowResource) return;
    const auto &info = windowResource->ResourceInfo();
    if (info) {
        // Only the entry that holds this very resource: a cached sibling of the same name stays.
        auto *cached = _windowResourceCache.Find(info->WindowName);
        if (cached && *cached == windowResource) _windowResourceCache.Remove(info->WindowName);
    }
    windowResource->Destroy();
}

void WindowResourcePoolBase::Destroy(const std::string &windowName) { Destroy(GetResource(windowName, false)); }

void WindowResourcePoolBase::Recycle(const std::shared_ptr<IWindowResource> &windowResource) {
    if (!windowResource) return;
    windowResource->Recycle();
    const auto &info = windowResource->ResourceInfo();
    if (!info) return;
    std::shared_ptr<IWindowResource> replaced;
    if (auto *cached = _windowResourceCache.Find(info->WindowName)) replaced = *cached;
    _windowResourceCache.Set(info->WindowName, windowResource);
    // Nothing would ever release the one it replaces.
    if (replaced && replaced != windowResource) replaced->Destroy();
}

void WindowResourcePoolBase::Clear() {
    auto cache = std::move(_windowResourceCache);
    _windowResourceCache.Clear();
    for (auto &entry : cache) entry.second->Destroy();
}

void WindowResourcePoolBase::Reset() {
    Clear();
    _windowResources.clear();
}

std::vector<std::string> WindowResourcePoolBase::PackageNames(const ResourceInfoList &windowResourceInfos) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (const auto &info : windowResourceInfos)
        if (seen.insert(info->AssetName).second) names.push_back(info->AssetName);
    return names;
}

} // namespace zemra
