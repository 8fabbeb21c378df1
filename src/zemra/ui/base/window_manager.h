// The game's front to its windows: windows registered by name into layered groups, shown once
// their packages (and those of their dependency windows) are loaded, in the order they were asked
// for, and closed by name; Cover and Reveal between layers; Show and Close window events; a few
// convenience windows. Static state, created empty at first use and emptied by Reset() and by the
// test reset. Misuse throws ZemraException with a fixed message; a failed load shows nothing.
// Main thread only; re-entered from every window callback it makes.
#pragma once

#include "zemra/runtime/event_manager.h"
#include "zemra/ui/base/i_ui_container.h"
#include "zemra/ui/base/i_window.h"
#include "zemra/ui/base/i_window_group.h"
#include "zemra/ui/base/loading_data.h"
#include "zemra/ui/base/window_resource_pool_base.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace zemra {

class WindowManager {
public:
    static void Initialize(std::shared_ptr<IUIContainer> uiContainer, std::shared_ptr<WindowResourcePoolBase> resourcePool);
    // Adds a group under its name; UpdateGroups() must follow before it takes part in the layers.
    static void AddWindowGroup(std::shared_ptr<IWindowGroup> windowGroup);
    // Orders the layers by their container's Depth (greater first, equal ones as added).
    static void UpdateGroups();
    static std::shared_ptr<IWindowGroup> GetWindowGroup(const std::string &windowGroupName);
    static const std::shared_ptr<WindowResourcePoolBase> &ResourcePool();
    static const std::shared_ptr<IUIContainer> &UIContainer();
    // The layers, lowest first, as UpdateGroups() ordered them.
    static const std::vector<std::shared_ptr<IWindowGroup>> &WindowGroupList();

    static void Register(const std::string &windowGroupName, const std::string &windowName,
                         const std::string &windowAssetName, const std::type_info &windowClassType);
    static void BeginRegister(const std::string &windowGroupName);
    // Registers into the group chosen by BeginRegister().
    static void Register(const std::string &windowName, const std::string &windowAssetName,
                         const std::type_info &windowClassType, std::vector<std::string> depWindowNames);
    static void EndRegister();
    // Registers a class by its ZEMRA_UI_CLASS declaration, into the declared group, with the
    // declared dependency windows.
    static void RegisterClass(const std::type_info &windowClassType);
    template <typename T> static void RegisterClass() { RegisterClass(typeid(T)); }
    static void UnRegister(const std::string &windowName);

    // Loads what is missing, then shows; windows asked for while loads run are shown in that order.
    static void ShowWindow(const std::string &windowName, const std::any &userdata = {});
    static std::shared_ptr<IWindow> ShowWindowImmediately(const std::string &windowName, const std::any &userdata = {});
    static void CloseWindow(const std::string &windowName, const std::any &userdata = {});
    static void CloseAllWindows();
    static void CloseAllWindows(const std::string &windowGroupName);
    static void CloseAllWindows(const std::shared_ptr<IWindowGroup> &windowGroup);
    static void ShowGroup(const std::string &windowGroupName);
    static void ShowGroup(const std::shared_ptr<IWindowGroup> &windowGroup);
    static void HideGroup(const std::string &windowGroupName);
    static void HideGroup(const std::shared_ptr<IWindowGroup> &windowGroup);

    // The existing window, or null (an unregistered name also logs "窗口组不存在").
    static std::shared_ptr<IWindow> GetWindow(const std::string &windowName);
    template <typename T> static std::shared_ptr<T> GetWindow(const std::string &windowName) {
        return WindowAs<T>(GetWindow(windowName), windowName);
    }
    // Hands the window (possibly null) to `action` now, or after the running loads succeed.
    static void GetWindowAsync(const std::string &windowName, std::function<void(std::shared_ptr<IWindow>)> action);
    // The top window (showing or hidden) of the topmost group not ignored nor excluded.
    static std::shared_ptr<IWindow> GetTopWindow(const std::vector<std::string> &excludeGroups = {});
    static std::shared_ptr<IWindow> GetGroupTopWindow(const std::string &groupName);

    // Convenience windows, by the fixed names "QuicktipsWnd", "LoadingWnd", "DialogWnd", "SkipADWnd".
    static void ShowQuicktips(const std::any &userdata);
    // Without data: PageType 0 and progressValue 0 (ShowLoading) or 100 (HideLoading).
    static void ShowLoading(std::shared_ptr<LoadingData> loadingData = nullptr);
    static void HideLoading(std::shared_ptr<LoadingData> loadingData = nullptr);
    static bool IsLoading();
    // Unless type is 2, "|" and the type are appended to msg.
    static void ShowDialogWnd(std::string msg, std::function<void()> ok, std::function<void()> cancel, int32_t type);
    static void ShowSkipWnd(Vec2 point, std::function<void()> ok, std::function<void()> cancel);
    static void CloseDialogWnd() {}

    static void AddEvent(IEventReceiver *receiver, int32_t eventType, const EventAction &action, bool onlyOneAction);
    static void RemoveEvent(IEventReceiver *receiver);
    static void RemoveEvent(IEventReceiver *receiver, int32_t eventType);
    static void RemoveEvent(IEventReceiver *receiver, int32_t eventType, const EventAction &action);
    static void Send(int32_t eventType, EventArgs *eventArgs = nullptr);
    static void Send(IEventReceiver *receiver, int32_t eventType, EventArgs *eventArgs = nullptr);
    // To the named window as receiver; nothing when it does not exist.
    static void Send(const std::string &windowName, int32_t eventType, EventArgs *eventArgs = nullptr);
    static void SendWindowShow(const std::shared_ptr<IWindow> &window);
    static void SendWindowClose(const std::shared_ptr<IWindow> &window);

    // The pool's resource for the name, created if missing (null for an unregistered name).
    static std::shared_ptr<IWindowResource> GetResource(const std::string &windowName);
    static void Recycle(const std::shared_ptr<IWindowResource> &windowResource);
    static void Destroy(const std::shared_ptr<IWindowResource> &windowResource);
    static void Destroy(const std::string &windowName);

    static void ScreenResize();
    // Destroys every group, resets the pool (which stays set), clears the events, forgets the rest.
    static void Reset();
};

} // namespace zemra
