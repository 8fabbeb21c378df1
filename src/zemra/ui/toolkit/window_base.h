// The base class of every game window: a toolkit component that is an IWindow. It binds its fields
// from the binding table the first time a group takes it, fits itself to UIConstants by its
// AdapterType, and offers empty hooks the game's window classes override. Made by the resource pool
// from a package with the game class (WindowResourcePool); shared by the group that holds it while
// the toolkit keeps its memory until both let go. Window is the ready-to-use plain subclass.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/ui/base/i_window.h"

#include <memory>

namespace zemra {

class WindowBase : public UIComponent, public IWindow {
public:
    int32_t StackPos() const override { return _stackPos; }
    void SetStackPos(int32_t stackPos) override { _stackPos = stackPos; }
    std::shared_ptr<IWindowResource> Resource() const override { return _resource; }
    void SetResource(std::shared_ptr<IWindowResource> resource) override { _resource = std::move(resource); }
    bool DestroyOnClose() const override { return _destroyOnClose; }
    void SetDestroyOnClose(bool destroyOnClose) override { _destroyOnClose = destroyOnClose; }
    bool DisableWindowEvent() const override { return _disableWindowEvent; }
    void SetDisableWindowEvent(bool disable) override { _disableWindowEvent = disable; }
    std::shared_ptr<IWindow> HideByWindow() const override { return _hideByWindow.lock(); }
    void SetHideByWindow(const std::shared_ptr<IWindow> &hideByWindow) override { _hideByWindow = hideByWindow; }
    // The component's name: the registered window name.
    const std::string &Name() const override { return UIComponent::Name(); }
    void SetName(std::string name) override { UIComponent::SetName(std::move(name)); }
    WindowType Type() const override { return _type; }
    void SetType(WindowType type) override { _type = type; }
    WindowAdapterType AdapterType() const override { return _adapterType; }
    void SetAdapterType(WindowAdapterType adapterType) override { _adapterType = adapterType; }
    std::shared_ptr<IWindowGroup> WindowGroup() const override { return _windowGroup.lock(); }
    void SetWindowGroup(std::shared_ptr<IWindowGroup> windowGroup) override { _windowGroup = windowGroup; }
    int32_t UsingNumber() const override { return usingNumber; }
    void SetUsingNumber(int32_t number) override { usingNumber = number; }
    bool IsShow() const final { return Visible(); }
    void AddEvent(int32_t eventType, const EventAction &action) final;

    std::shared_ptr<WindowHeaderInfo> GetWindowHeader() override { return nullptr; }
    void Show(const std::any &userdata) override;
    void ShowFromHide() override;
    void Hide() override;
    void Close(const std::any &userdata) override;
    void Recycle() override;
    void Init() override;
    void SetDepth(int32_t depth) override;
    void ScreenResize() override { AdaptWindow(); }
    // Called by the container when the window joins its layer.
    void SetParent(UIComponent *parentComponent);
    virtual void AdaptWindow();
    virtual void SetWindowAdapt() {}
    void OnCloseByWindow(const std::shared_ptr<IWindow> &window) override { (void)window; }
    void OnCover() override {}
    void OnReveal() override {}
    void OnDepthChanged() override {}
    // The resource disposes the component.
    void Destroy() override {}
    void SetAction(std::function<void()> action) override { (void)action; }
    void SetAction(std::function<void(int32_t)> action) override { (void)action; }
    void SetAction(std::function<void(Vec2)> action) override { (void)action; }
    void SetAction(std::function<void(Vec2, SceneObject *)> action) override { (void)action; }
    void SetAction(std::function<void()> ok, std::function<void()> cancel) override { (void)ok, (void)cancel; }
    void SomethimgFunc(const std::any &o1, const std::any &o2) override { (void)o1, (void)o2; }

    // A use counter kept by the game.
    int32_t usingNumber = 0;

protected:
    WindowBase() = default;

    virtual void OnInit() {}
    virtual void InitEvents() {}
    virtual void OnAdapted() {}
    virtual void OnShow(const std::any &userdata) { (void)userdata; }
    virtual void OnClose(const std::any &userdata) { (void)userdata; }
    virtual void OnHide() {}
    virtual void OnShowFromHide() {}
    virtual void OnRecycle() {}
    virtual void OnSetParent(UIComponent *windowParent) { (void)windowParent; }

    WindowType _type = WindowType::HideOne;

private:
    int32_t _stackPos = -1;
    // Set by the group; the resource lets go of the component when it is destroyed.
    std::shared_ptr<IWindowResource> _resource;
    bool _destroyOnClose = true;
    bool _disableWindowEvent = false;
    std::weak_ptr<IWindow> _hideByWindow;
    WindowAdapterType _adapterType = WindowAdapterType::Bang;
    std::weak_ptr<IWindowGroup> _windowGroup;
    bool _isInit = false;
};

// The plain window: the defaults of WindowBase.
class Window : public WindowBase {
protected:
    friend class UIObject;
    Window() = default;
};

} // namespace zemra
