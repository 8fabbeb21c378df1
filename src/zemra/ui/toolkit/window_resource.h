// One window or header component made from its package, with the registration it was made from.
// Holds the component (sharing it with the toolkit) until Destroy() disposes it; a recycled one is
// hidden and waits in the pool's cache for the next show of its name. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/ui/base/i_window_resource.h"

#include <memory>

namespace zemra {

class WindowResource : public IWindowResource {
public:
    WindowResource(std::shared_ptr<UIComponent> windowComp, std::shared_ptr<WindowResourceInfo> info)
        : _windowComp(std::move(windowComp)), _info(std::move(info)) {}

    const std::shared_ptr<UIComponent> &WindowComp() const { return _windowComp; }
    const std::shared_ptr<WindowResourceInfo> &ResourceInfo() const override { return _info; }
    void SetResourceInfo(std::shared_ptr<WindowResourceInfo> info) override { _info = std::move(info); }
    bool Recycled() const override { return _recycled; }
    void SetRecycled(bool recycled) override { _recycled = recycled; }

    // Disposes the component and lets go of it.
    void Destroy() override;
    // Hides the component for the cache.
    void Recycle() override;
    void Reuse() override {}

protected:
    std::shared_ptr<IEventReceiver> WindowObject() const override {
        return std::dynamic_pointer_cast<IEventReceiver>(_windowComp);
    }

private:
    std::shared_ptr<UIComponent> _windowComp;
    std::shared_ptr<WindowResourceInfo> _info;
    bool _recycled = false;
};

} // namespace zemra
