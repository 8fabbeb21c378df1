// The UI module the game places on the UI's scene object: when the module host initializes it, it
// takes the "UI" layer off its camera, builds the screen adapter for the design size, takes the
// game's package loader (GetPackageLoader) and starts the UI through a UIInitializer. The editor
// values are public fields. Main thread only.
#pragma once

#include "zemra/core/module_base.h"
#include "zemra/ui/base/package_loader_base.h"
#include "zemra/ui/toolkit/ui_initializer.h"

#include <cstdint>
#include <memory>

namespace zemra {

class Camera;

class UIModuleBase : public ModuleBase {
public:
    // May be null; when set, it stops drawing the "UI" layer.
    Camera *UICamera = nullptr;
    bool ReAdaptWhenScreenResize = true;
    bool FullIfWideScreen = true;
    int32_t DesignWidth = 0;
    int32_t DesignHeight = 0;

    void Init() override;
    UIInitializerBase *Initializer() const { return _uiInitializer.get(); }

protected:
    virtual std::shared_ptr<PackageLoaderBase> GetPackageLoader() = 0;

    std::unique_ptr<UIInitializerBase> _uiInitializer;
};

} // namespace zemra
