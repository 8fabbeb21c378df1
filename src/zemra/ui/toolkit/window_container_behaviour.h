// The scene behaviour that stands for one layer under the UI module's scene object: the UI
// initializer calls Init() on each, in hierarchy order, to make the layer's WindowContainer and
// group (named after the scene object). Scene type "WindowContainerBehaviour" with the fields
// "IgnoreGetTopWindow" and "SwallowTouch". Main thread only.
#pragma once

#include "zemra/platform/engine/behaviour.h"
#include "zemra/ui/toolkit/window_container.h"

#include <memory>

namespace zemra {

class WindowContainerBehaviour : public Behaviour {
public:
    bool IgnoreGetTopWindow = false;
    bool SwallowTouch = false;

    void Init();
    // The container made by Init (null before).
    const std::shared_ptr<WindowContainer> &Container() const { return _container; }

private:
    std::shared_ptr<WindowContainer> _container;
};

} // namespace zemra
