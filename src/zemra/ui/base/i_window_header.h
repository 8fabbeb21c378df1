// A header: a bar shown with a window (a top bar with currencies, a back button). A group shows at
// most one, for the window it was last processed for, and disposes of it like a window when it
// closes. The toolkit header implements it. Main thread only.
#pragma once

#include "zemra/runtime/event_manager.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>

namespace zemra {

class IWindow;
class IWindowResource;

class IWindowHeader : public IEventReceiver {
public:
    virtual std::shared_ptr<IWindowResource> Resource() const = 0;
    virtual void SetResource(std::shared_ptr<IWindowResource> resource) = 0;
    virtual bool DestroyOnClose() const = 0;
    virtual void SetDestroyOnClose(bool destroyOnClose) = 0;
    // The registered name of the header.
    virtual const std::string &Name() const = 0;
    // The window it is shown for.
    virtual std::shared_ptr<IWindow> Window() const = 0;
    virtual void Init() = 0;
    virtual void Show(const std::shared_ptr<IWindow> &window, const std::any &userdata) = 0;
    virtual void Close() = 0;
    virtual void Recycle() = 0;
    virtual void Destroy() = 0;
    virtual void SetDepth(int32_t depth) = 0;
    virtual void ScreenResize() = 0;
    virtual void AddEvent(int32_t eventType, const EventAction &action) = 0;
};

} // namespace zemra
