// Knows what every registered window name stands for (package, class, dependency windows), which
// packages must still be loaded before a window can be shown, and keeps at most one recycled
// resource per name for the next show. Callers waiting for loads are called back strictly in the
// order they asked, each with the result of its own load, whatever order the loads finish in.
// The toolkit-bound pool supplies creation, the loaded check and the loading itself. Misuse
// throws ZemraException; a failed load is reported, never thrown. Main thread only; the pool must
// outlive the loads it started.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/base/ui_class_registry.h"
#include "zemra/ui/base/i_window_resource.h"
#include "zemra/ui/base/window_resource_info.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace zemra {

class WindowResourcePoolBase {
public:
    using LoadedCallback = std::function<void(bool succeed)>;
    using LoadComplete = std::function<void(int32_t loadId, bool succeed)>;
    using ResourceInfoList = std::vector<std::shared_ptr<WindowResourceInfo>>;

    virtual ~WindowResourcePoolBase() = default;

    // The class's own ZEMRA_UI_CLASS declaration; throws unless there is exactly one.
    static const UIClassAttribute &ClassAttributeOf(const std::type_info &windowType);
    // Registers from the class's declaration (its group is not used here).
    void Register(const std::type_info &windowType);
    template <typename T> void Register() { Register(typeid(T)); }
    void Register(const std::string &windowName, const std::string &windowAsset, const std::type_info &windowType,
                  std::vector<std::string> depWindowNames = {});
    void UnRegister(const std::string &windowName);
    // The registration of a name, or null.
    std::shared_ptr<WindowResourceInfo> GetResourceInfo(const std::string &windowName) const;

    bool IsLoadingResources() const { return _isLoading; }
    // Queues a callback and returns its id. With addLoadedId it has no load of its own and runs
    // right after the callback queued before it, with that one's result (at once, with success,
    // when nothing is queued before it).
    int32_t AddLoadedCallback(LoadedCallback callback, bool addLoadedId);
    // Starts loading what was collected; `callback` gets the result in its turn.
    void LoadCollectedResources(LoadedCallback callback);
    // Collects the not yet loaded resources of the window and, recursively, of its dependency
    // windows; true when something has to be loaded.
    bool CollectLoadResources(const std::string &windowName);
    // The same, adding to needLoadResCount the number collected. An unregistered name or a
    // dependency cycle throws, and then nothing of this call stays collected.
    int32_t CollectNeedLoadResources(const std::string &windowName, int32_t needLoadResCount);
    const ResourceInfoList &NeedLoadResources() const { return _needLoadResources; }

    // The cached resource of the name (reused, and kept in the cache), else with `create` a new one
    // for a registered name (not cached), else null.
    std::shared_ptr<IWindowResource> GetResource(const std::string &windowName, bool create);
    // Destroys the resource and drops it from the cache if it is the one cached.
    void Destroy(const std::shared_ptr<IWindowResource> &windowResource);
    void Destroy(const std::string &windowName);
    // Recycles the resource into the cache under its window name; a different resource cached
    // there before is destroyed.
    void Recycle(const std::shared_ptr<IWindowResource> &windowResource);
    // Destroys every cached resource.
    void Clear();
    // Clear(), then forgets every registration.
    void Reset();

protected:
    virtual std::shared_ptr<IWindowResource> CreateWindowResource(const std::shared_ptr<WindowResourceInfo> &info) = 0;
    virtual bool IsResourceLoaded(const WindowResourceInfo &info) = 0;
    // Loads the infos' packages and calls complete(loadId, succeed) once, later or inside the call.
    virtual void LoadResources(int32_t loadId, const ResourceInfoList &windowResourceInfos, LoadComplete complete) = 0;

    // The distinct package names of the infos, in order of first appearance.
    static std::vector<std::string> PackageNames(const ResourceInfoList &windowResourceInfos);

private:
    // A load whose callback has not had its turn yet; `succeed` is empty for a callback without a
    // load of its own.
    struct LoadedId {
        int32_t id;
        std::optional<bool> succeed;
    };

    int32_t Collect(const std::string &windowName);
    void OnLoadComplete(int32_t loadId, bool succeed);

    std::unordered_map<std::string, std::shared_ptr<WindowResourceInfo>> _windowResources;
    OrderedMap<std::string, std::shared_ptr<IWindowResource>> _windowResourceCache;
    ResourceInfoList _needLoadResources;
    // The names from the window being collected down to the current one; reused.
    std::vector<std::string> _collectPath;
    std::vector<LoadedCallback> _loadedCallbacks;
    std::vector<LoadedId> _loadedIds;
    bool _isLoading = false;
    int32_t _curCallbackLoadId = -1;
    int32_t _loadedCallbackCount = 0;
};

} // namespace zemra
