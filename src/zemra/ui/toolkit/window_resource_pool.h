// The resource pool on the toolkit: a window's resource is loaded when its package is added to the
// toolkit, packages load through the game's PackageLoaderBase, and a resource is one component made
// from the package with the registered class (WindowFactory). Handed to WindowManager::Initialize
// by the UI initializer. Main thread only.
#pragma once

#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/base/window_resource_pool_base.h"

#include <memory>

namespace zemra {

class WindowResourcePool : public WindowResourcePoolBase {
public:
    explicit WindowResourcePool(std::shared_ptr<PackageLoaderBase> packageLoader)
        : _packageLoader(std::move(packageLoader)) {}

    const std::shared_ptr<PackageLoaderBase> &PackageLoader() const { return _packageLoader; }

protected:
    // Throws ZemraException when the class has no constructor declared (WindowFactory) or the
    // package cannot build the component.
    std::shared_ptr<IWindowResource> CreateWindowResource(const std::shared_ptr<WindowResourceInfo> &info) override;
    // False while the package is not added; throws "包（P）内不存在窗口（W）" when it lacks the window.
    bool IsResourceLoaded(const WindowResourceInfo &info) override;
    void LoadResources(int32_t loadId, const ResourceInfoList &windowResourceInfos, LoadComplete complete) override;

private:
    std::shared_ptr<PackageLoaderBase> _packageLoader;
};

} // namespace zemra
