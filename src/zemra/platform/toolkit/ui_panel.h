// UIPanel: the engine-side holder of a toolkit component. Placed on a scene object (scene type
// "UIPanel", fields "packageName", "componentName", "sortingOrder", "fitScreen"), it builds the
// component from its package when its scene loads (adding the package from the built-in resources
// when it is not added yet), puts it on the root, shows it while the behaviour is enabled and
// disposes it with the behaviour. A package or component that cannot be built is logged as an error
// naming the panel; UI() then stays null. Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/toolkit/ui_component.h"

#include <string>

namespace zemra {

class UIPanel : public Behaviour {
public:
    std::string packageName, componentName;
    int sortingOrder = 0;
    // Sized to the root (the whole screen) when built.
    bool fitScreen = false;

    // The component, or null before it is built, after a failure, or once disposed.
    UIComponent *UI() const { return _ui.Get(); }
    // Builds the component now if it is not built (OnCreate does it when the scene loads).
    void CreateUI();

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    WeakHandle<UIComponent> _ui;
};

} // namespace zemra
