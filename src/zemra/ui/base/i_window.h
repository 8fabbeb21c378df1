// The window as the window manager and its groups see it: a registered name, a place in its
// group's stack, a show type, and the calls a group makes while it shows, hides, covers and
// closes it. The toolkit windows implement it; the game overrides their hooks. Windows are shared
// objects: a group keeps the ones it holds alive through every callback it makes. Main thread only.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/math.h"
#include "zemra/runtime/event_manager.h"
#include "zemra/ui/base/window_type.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zemra {

class IWindowGroup;
class IWindowResource;
class SceneObject;
struct WindowHeaderInfo;

class IWindow : public IEventReceiver {
public:
    // Index in the group's stack; -1 when the window is not in a stack.
    virtual int32_t StackPos() const = 0;
    virtual void SetStackPos(int32_t stackPos) = 0;
    virtual std::shared_ptr<IWindowResource> Resource() const = 0;
    virtual void SetResource(std::shared_ptr<IWindowResource> resource) = 0;
    // Leaving the group destroys the window (true) or recycles it for the next show (false).
    virtual bool DestroyOnClose() const = 0;
    virtual void SetDestroyOnClose(bool destroyOnClose) = 0;
    // Carried for the game; the manager does not read it.
    virtual bool DisableWindowEvent() const = 0;
    virtual void SetDisableWindowEvent(bool disableWindowEvent) = 0;
    // The window that hid this one, or null. Implementations should hold it weakly: two windows can
    // name each other.
    virtual std::shared_ptr<IWindow> HideByWindow() const = 0;
    virtual void SetHideByWindow(const std::shared_ptr<IWindow> &hideByWindow) = 0;
    // The registered name, the window's key in its group.
    virtual const std::string &Name() const = 0;
    virtual void SetName(std::string name) = 0;
    virtual WindowType Type() const = 0;
    virtual void SetType(WindowType type) = 0;
    virtual WindowAdapterType AdapterType() const = 0;
    virtual void SetAdapterType(WindowAdapterType adapterType) = 0;
    virtual std::shared_ptr<IWindowGroup> WindowGroup() const = 0;
    virtual void SetWindowGroup(std::shared_ptr<IWindowGroup> windowGroup) = 0;
    // A use counter kept by the game; the manager reads it only in IsLoading().
    virtual int32_t UsingNumber() const = 0;
    virtual void SetUsingNumber(int32_t usingNumber) = 0;

    // A fresh info naming the header this window wants, or null; the group recycles it after use.
    virtual std::shared_ptr<WindowHeaderInfo> GetWindowHeader() = 0;
    virtual void Show(const std::any &userdata) = 0;
    virtual void ShowFromHide() = 0;
    virtual void Hide() = 0;
    virtual void Close(const std::any &userdata) = 0;
    // This window is being closed because `window` was shown.
    virtual void OnCloseByWindow(const std::shared_ptr<IWindow> &window) = 0;
    virtual void Destroy() = 0;
    virtual void OnCover() = 0;
    virtual void OnReveal() = 0;
    virtual void OnDepthChanged() = 0;
    virtual bool IsShow() const = 0;
    virtual void Recycle() = 0;
    virtual void Init() = 0;
    virtual void SetDepth(int32_t depth) = 0;

    // Callbacks stored for the game's own use.
    virtual void SetAction(std::function<void()> action) = 0;
    virtual void SetAction(std::function<void(int32_t)> action) = 0;
    virtual void SetAction(std::function<void(Vec2)> action) = 0;
    virtual void SetAction(std::function<void(Vec2, SceneObject *)> action) = 0;
    virtual void SetAction(std::function<void()> ok, std::function<void()> cancel) = 0;

    virtual void ScreenResize() = 0;
    // Registers `action` for `eventType` with this window as receiver; the registration ends when
    // the window leaves its group.
    virtual void AddEvent(int32_t eventType, const EventAction &action) = 0;
    // A free-form message; the loading window receives its LoadingData through it.
    virtual void SomethimgFunc(const std::any &o1, const std::any &o2) = 0;
};

// The object as the class the caller asks for: null stays null, an object of another class throws
// ZemraException naming both classes.
template <typename T, typename W> std::shared_ptr<T> WindowAs(const std::shared_ptr<W> &window, const std::string &name) {
    if (!window) return nullptr;
    if (auto typed = std::dynamic_pointer_cast<T>(window)) return typed;
    throw ZemraException("窗口（" + name + "）的类型是" + TypeName(*window) + "，不是" + TypeName<T>());
}

} // namespace zemra
