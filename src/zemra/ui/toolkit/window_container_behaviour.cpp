/*
 * Registers the behaviour's scene type and fields during static initialization, and builds the
 * layer's container from those fields on Init.
 */
#include "zemra/ui/toolkit/window_container_behaviour.h"

#include "zemra/platform/engine/behaviour_types.h"

namespace zemra {
namespace {
const auto registered = BehaviourTypes::Register<WindowContainerBehaviour>("WindowContainerBehaviour")
                            .Field("IgnoreGetTopWindow", &WindowContainerBehaviour::IgnoreGetTopWindow)
                            .Field("SwallowTouch", &WindowContainerBehaviour::SwallowTouch);
} // namespace

void WindowContainerBehaviour::Init() {
    (void)registered;
    _container = std::make_shared<WindowContainer>();
    _container->Init(Name(), SwallowTouch);
    // Has to follow the container's Init, which creates the group; without a group the call does
    // nothing.
    _container->SetIgnoreGetTopWindow(IgnoreGetTopWindow);
}

} // namespace zemra
