// One created window or header object together with the registration it was made from. The
// resource pool hands resources out, caches a recycled one per window name and destroys them;
// groups take the window object out with GetWindow<T>(). Main thread only.
#pragma once

#include "zemra/runtime/event_manager.h"
#include "zemra/runtime/i_poolable.h"
#include "zemra/ui/base/window_resource_info.h"

#include <memory>

namespace zemra {

class IWindowResource : public IPoolable {
public:
    virtual const std::shared_ptr<WindowResourceInfo> &ResourceInfo() const = 0;
    virtual void SetResourceInfo(std::shared_ptr<WindowResourceInfo> resourceInfo) = 0;
    // Releases the object; the resource is not used again afterwards.
    virtual void Destroy() = 0;

    // The window object as a T (a window or a header), or null when it is none or not a T.
    template <typename T> std::shared_ptr<T> GetWindow() const {
        return std::dynamic_pointer_cast<T>(WindowObject());
    }

protected:
    // The window or header object: every window and header is an event receiver.
    virtual std::shared_ptr<IEventReceiver> WindowObject() const = 0;
};

} // namespace zemra
