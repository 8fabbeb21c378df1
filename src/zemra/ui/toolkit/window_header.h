// The base class of headers (a bar shown with a window): a toolkit component that is an
// IWindowHeader, placed on UIConstants::AdapterRect and drawn above everything in its layer while
// it shows. Binds its fields the first time it is initialized; the game's header classes override
// the empty hooks. Made by the resource pool like a window. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/ui/base/i_window_header.h"

#include <memory>

namespace zemra {

class WindowHeader : public UIComponent, public IWindowHeader {
public:
    std::shared_ptr<IWindowResource> Resource() const override { return _resource; }
    void SetResource(std::shared_ptr<IWindowResource> resource) override { _resource = std::move(resource); }
    bool DestroyOnClose() const override { return _destroyOnClose; }
    void SetDestroyOnClose(bool destroyOnClose) override { _destroyOnClose = destroyOnClose; }
    const std::string &Name() const override { return UIComponent::Name(); }
    std::shared_ptr<IWindow> Window() const override { return _window.lock(); }

    void Init() override;
    void Show(const std::shared_ptr<IWindow> &window, const std::any &userdata) override;
    void Close() override;
    void Recycle() override;
    void Destroy() override {}
    void SetDepth(int32_t depth) override;
    void ScreenResize() override { AdaptHeader(); }
    void AddEvent(int32_t eventType, const EventAction &action) final;
    // Called by the container when the header joins its layer.
    void SetParent(UIComponent *parent);
    virtual void AdaptHeader();

protected:
    friend class UIObject;
    WindowHeader() = default;

    virtual void OnAdapted() {}
    virtual void OnInit() {}
    virtual void InitEvents() {}
    virtual void OnShow(const std::shared_ptr<IWindow> &window, const std::any &userdata) {
        (void)window, (void)userdata;
    }
    virtual void OnClose() {}
    virtual void OnRecycle() {}

private:
    std::shared_ptr<IWindowResource> _resource;
    bool _destroyOnClose = true;
    // Held weakly: the window may own the header's show through its group.
    std::weak_ptr<IWindow> _window;
    bool _isInit = false;
};

} // namespace zemra
