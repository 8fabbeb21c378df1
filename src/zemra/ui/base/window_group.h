// One layer of windows: its windows by name, the stack of the open ones, the set of those showing
// and the one header it shows. Showing a window applies the window's WindowType to the windows
// already open (docs/windows.md has the rules); closing one recomputes what shows below it. Calls
// back into the window manager for events and resources. Make groups with std::make_shared: a
// window points back to its group. Main thread only; windows may show and close windows from
// inside every callback the group makes.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/ui/base/i_window_container.h"
#include "zemra/ui/base/i_window_group.h"
#include "zemra/ui/base/window_stack.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace zemra {

class WindowGroup : public IWindowGroup, public std::enable_shared_from_this<WindowGroup> {
public:
    using WindowSet = std::unordered_set<std::shared_ptr<IWindow>>;

    // Sets the container's WindowGroup to this group.
    WindowGroup(std::string name, std::shared_ptr<IWindowContainer> container);

    const std::string &Name() const override { return _name; }
    bool IgnoreGetTopWindow() const override { return _ignoreGetTopWindow; }
    void SetIgnoreGetTopWindow(bool ignore) override { _ignoreGetTopWindow = ignore; }
    const std::shared_ptr<IWindowContainer> &Container() const override { return _container; }
    void SetContainer(std::shared_ptr<IWindowContainer> container) override { _container = std::move(container); }

    // Closes everything, destroys the container and forgets it.
    void Destroy() override;
    void AddWindow(const std::shared_ptr<IWindow> &window) override;
    bool HasWindowShown() const override { return !showWindows.empty(); }
    using IWindowGroup::GetWindow;
    std::shared_ptr<IWindow> GetWindow(const std::string &windowName) const override;
    using IWindowGroup::GetWindowHeader;
    std::shared_ptr<IWindowHeader> GetWindowHeader() const override { return windowHeader; }
    using IWindowGroup::GetTopWindow;
    std::shared_ptr<IWindow> GetTopWindow() const override { return stack.Top(); }
    void RemoveWindow(const std::shared_ptr<IWindow> &window) override;
    void Clear() override;
    std::shared_ptr<IWindow> Show(const std::string &windowName, const std::any &userdata) override;
    void Hide(const std::string &windowName) override;
    void Close(const std::string &windowName, const std::any &userdata) override;
    // Closes every window without Close events or OnCloseByWindow, then the header.
    void CloseAllWindows() override;
    void Cover(const std::shared_ptr<IWindowGroup> &windowGroup) override;
    void Reveal() override;
    void ShowGroup() override;
    void HideGroup() override;
    void ScreenResize() override;
    int32_t CompareTo(const IWindowGroup &other) const override;

    const WindowSet &GetShowingWnd() const { return showWindows; }
    const WindowStack &Stack() const { return stack; }

protected:
    virtual void OnCover(const std::shared_ptr<IWindowGroup> &windowGroup) { (void)windowGroup; }
    virtual void OnReveal() {}

    // The windows of this group that are showing.
    WindowSet showWindows;
    // Every window of this group that exists, by name; all of them are in the stack.
    OrderedMap<std::string, std::shared_ptr<IWindow>> windows;
    WindowStack stack;
    // The header shown for the window it was last processed for, or null.
    std::shared_ptr<IWindowHeader> windowHeader;

private:
    void ShowInStack(const std::shared_ptr<IWindow> &window, const std::any &userdata);
    std::shared_ptr<IWindow> CreateWindow(const std::string &windowName);
    void ApplyType(const std::shared_ptr<IWindow> &window);
    void CloseByWindow(const std::shared_ptr<IWindow> &closed, const std::shared_ptr<IWindow> &shown);
    void HideWindow(const std::shared_ptr<IWindow> &window, const std::shared_ptr<IWindow> &hideByWindow);
    void ShowAgain(const std::shared_ptr<IWindow> &window);
    void RecomputeAfterClose();
    void RemoveFromGroup(const std::shared_ptr<IWindow> &window);
    void ProcessHeader(const std::shared_ptr<IWindow> &window);
    void CloseHeader();
    void UpdateActive();
    bool Holds(const std::shared_ptr<IWindow> &window) const;

    std::string _name;
    bool _ignoreGetTopWindow = false;
    std::shared_ptr<IWindowContainer> _container;
};

} // namespace zemra
