// The layer of one window group on the toolkit's root: a full-screen component that the group's
// windows and headers join and leave, shown while the group is active. Init creates the group and
// adds it to the window manager. Make it with std::make_shared (the group holds it); the
// UI initializer makes one per layer through WindowContainerBehaviour. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/ui/base/i_window_container.h"

#include <memory>

namespace zemra {

class WindowContainer : public IWindowContainer, public std::enable_shared_from_this<WindowContainer> {
public:
    IWindowGroup *WindowGroup() const override { return _windowGroup; }
    void SetWindowGroup(IWindowGroup *windowGroup) override { _windowGroup = windowGroup; }
    int32_t Depth() const override { return _depth; }
    // Also orders the layer among the root's children.
    void SetDepth(int32_t depth) override;
    // With `swallowTouch` the layer, while visible, catches every tap over the whole screen.
    void Init(const std::string &name, bool swallowTouch) override;
    void Destroy() override;
    void MoveWindowToTop(const std::shared_ptr<IWindow> &window) override;
    void SetActive(bool active) override;
    void AddWindow(const std::shared_ptr<IWindow> &window) override;
    void RemoveWindow(const std::shared_ptr<IWindow> &window) override;
    void AddWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) override;
    void RemoveWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) override;
    void ScreenResize() override;
    void SetIgnoreGetTopWindow(bool ignore);

    // The layer's component (null before Init and after Destroy).
    UIComponent *Root() const { return root; }

protected:
    int32_t _depth = 0;
    UIComponent *root = nullptr;

private:
    IWindowGroup *_windowGroup = nullptr;
};

} // namespace zemra
