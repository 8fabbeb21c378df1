/*
 * Prepares the camera mask, then hands a new adapter and the package loader to a UIInitializer and
 * runs it at once.
 */
#include "zemra/ui/toolkit/ui_module_base.h"

#include "zemra/platform/engine/camera.h"
#include "zemra/platform/engine/layer_mask.h"
#include "zemra/ui/toolkit/ui_adapter.h"

namespace zemra {

void UIModuleBase::Init() {
    if (UICamera) {
        const int layer = LayerMask::NameToLayer("UI");
        // Shifting by a negative index would be undefined, hence the check. Layer 5 clears only
        // mask value 32.
        if (layer >= 0) UICamera->SetCullingMask(UICamera->CullingMask() & ~(1 << layer));
    }
    auto adapter = std::make_unique<UIAdapter>(DesignWidth, DesignHeight);
    auto loader = GetPackageLoader();
    _uiInitializer = std::make_unique<UIInitializer>(Object(), std::move(adapter), std::move(loader));
    _uiInitializer->Init(ReAdaptWhenScreenResize, FullIfWideScreen);
}

} // namespace zemra
