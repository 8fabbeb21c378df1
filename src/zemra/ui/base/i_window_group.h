// One layer of windows as the window manager sees it: the windows of one group by name, the stack
// of the open ones, the one header it shows, and covering and revealing between layers. WindowGroup
// is the implementation; the game may derive from it. Groups compare by their container's Depth
// (the greater Depth first). Main thread only.
#pragma once

#include "zemra/ui/base/i_window.h"
#include "zemra/ui/base/i_window_header.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>

namespace zemra {

class IWindowContainer;

class IWindowGroup {
public:
    virtual ~IWindowGroup() = default;

    virtual const std::string &Name() const = 0;
    // A group that GetTopWindow passes over.
    virtual bool IgnoreGetTopWindow() const = 0;
    virtual void SetIgnoreGetTopWindow(bool ignore) = 0;
    virtual const std::shared_ptr<IWindowContainer> &Container() const = 0;
    virtual void SetContainer(std::shared_ptr<IWindowContainer> container) = 0;
    virtual void Destroy() = 0;
    virtual void AddWindow(const std::shared_ptr<IWindow> &window) = 0;
    virtual bool HasWindowShown() const = 0;
    // The existing window of that name, or null.
    virtual std::shared_ptr<IWindow> GetWindow(const std::string &windowName) const = 0;
    virtual std::shared_ptr<IWindowHeader> GetWindowHeader() const = 0;
    // The top of the stack, showing or hidden, or null.
    virtual std::shared_ptr<IWindow> GetTopWindow() const = 0;
    virtual void RemoveWindow(const std::shared_ptr<IWindow> &window) = 0;
    virtual void Clear() = 0;
    virtual std::shared_ptr<IWindow> Show(const std::string &windowName, const std::any &userdata) = 0;
    virtual void Hide(const std::string &windowName) = 0;
    virtual void Close(const std::string &windowName, const std::any &userdata) = 0;
    virtual void CloseAllWindows() = 0;
    // A group above this one started showing windows.
    virtual void Cover(const std::shared_ptr<IWindowGroup> &windowGroup) = 0;
    // The groups above this one stopped showing windows.
    virtual void Reveal() = 0;
    virtual void ShowGroup() = 0;
    virtual void HideGroup() = 0;
    virtual void ScreenResize() = 0;
    // Other's container Depth minus this one's.
    virtual int32_t CompareTo(const IWindowGroup &other) const = 0;

    // The typed forms give the same object as a T; an object of another class throws.
    template <typename T> std::shared_ptr<T> GetWindow(const std::string &windowName) const {
        return WindowAs<T>(GetWindow(windowName), windowName);
    }
    template <typename T> std::shared_ptr<T> GetWindowHeader() const {
        auto header = GetWindowHeader();
        return WindowAs<T>(header, header ? header->Name() : std::string());
    }
    template <typename T> std::shared_ptr<T> GetTopWindow() const {
        auto top = GetTopWindow();
        return WindowAs<T>(top, top ? top->Name() : std::string());
    }
};

} // namespace zemra
