// Starts the UI: hands the UI root and the resource pool to the window manager, applies screen
// adaptation, makes one window group per WindowContainerBehaviour under the UI module's scene
// object (hierarchy order, inactive ones included) and orders the groups. UIInitializerBase leaves
// what it starts to a subclass; UIInitializer is the toolkit one. Made by UIModuleBase. Main thread only.
#pragma once

#include "zemra/ui/base/i_ui_container.h"
#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/base/ui_adapter_base.h"
#include "zemra/ui/base/window_resource_pool_base.h"

#include <memory>

namespace zemra {

class SceneObject;

class UIInitializerBase {
public:
    virtual ~UIInitializerBase() = default;
    virtual void Init(bool reAdaptWhenScreenResize, bool fullIfWideScreen);
    // For the game; the framework does not call it.
    virtual void RegisterUI() {}

protected:
    virtual void InitWindowContainers() = 0;
    virtual std::shared_ptr<WindowResourcePoolBase> GetWindowResourcePool() = 0;
    virtual UIAdapterBase *GetUIAdapter() = 0;
    virtual std::shared_ptr<IUIContainer> GetUIContainer() = 0;
};

class UIInitializer : public UIInitializerBase {
public:
    UIInitializer(SceneObject *root, std::unique_ptr<UIAdapterBase> uiAdapter, std::shared_ptr<PackageLoaderBase> packageLoader);
    void Init(bool reAdaptWhenScreenResize, bool fullIfWideScreen) override;

protected:
    void InitWindowContainers() override;
    std::shared_ptr<WindowResourcePoolBase> GetWindowResourcePool() override { return _windowResourcePool; }
    UIAdapterBase *GetUIAdapter() override { return _uiAdapter.get(); }
    std::shared_ptr<IUIContainer> GetUIContainer() override;
    virtual void ConfigUIComponents() {}

    SceneObject *_root;
    std::unique_ptr<UIAdapterBase> _uiAdapter;
    std::shared_ptr<WindowResourcePoolBase> _windowResourcePool;
};

} // namespace zemra
