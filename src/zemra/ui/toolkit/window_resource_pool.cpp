/*
 * Links window registrations to toolkit packages: it has the packages for a list of registrations
 * loaded, tells whether a window can be made yet, and builds its component.
 */
#include "zemra/ui/toolkit/window_resource_pool.h"

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/ui/toolkit/window_factory.h"
#include "zemra/ui/toolkit/window_resource.h"

namespace zemra {

std::shared_ptr<IWindowResource> WindowResourcePool::CreateWindowResource(const std::shared_ptr<WindowResourceInfo> &info) {
    const UIComponentFactory *factory = WindowFactory::Find(info->WindowType);
    if (!factory)
        throw ZemraException("窗口（" + info->WindowName + "）的类型" + SimpleNameOf(info->WindowType) +
                             "没有声明创建方法（ZEMRA_UI_FACTORY）");
    UIComponent *comp = UIPackage::CreateObject(info->AssetName, info->WindowName, *factory);
    // The registered name is also what the window's or header's Init uses to bind fields, so it
    // must be set before that runs.
    comp->SetName(info->WindowName);
    return std::make_shared<WindowResource>(UIObject::SharedFrom(comp), info);
}

// False means the package is absent and can still be loaded. A package that is present but lacks
// the window throws, since loading it again would not help.
bool WindowResourcePool::IsResourceLoaded(const WindowResourceInfo &info) {
    UIPackage *package = UIPackage::GetByName(info.AssetName);
    if (!package) return false;
    if (package->GetItem(info.WindowName)) return true;
    throw ZemraException("包（" + info.AssetName + "）内不存在窗口（" + info.WindowName + "）");
}

void WindowResourcePool::LoadResources(int32_t loadId, const ResourceInfoList &windowResourceInfos, LoadComplete complete) {
    _packageLoader->LoadPackages(loadId, PackageNames(windowResourceInfos), std::move(complete));
}

} // namespace zemra
