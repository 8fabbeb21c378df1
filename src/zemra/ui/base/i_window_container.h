// The drawing side of one window group: its layer on the toolkit's root. The group tells it which
// windows and headers join and leave the layer and which is drawn on top; the toolkit container
// implements it. Depth orders the groups. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zemra {

class IWindow;
class IWindowGroup;
class IWindowHeader;

class IWindowContainer {
public:
    virtual ~IWindowContainer() = default;

    // The group this container draws, set by the group when it is created. Not owning: the group
    // owns its container.
    virtual IWindowGroup *WindowGroup() const = 0;
    virtual void SetWindowGroup(IWindowGroup *windowGroup) = 0;
    virtual int32_t Depth() const = 0;
    virtual void SetDepth(int32_t depth) = 0;
    virtual void Init(const std::string &name, bool swallowTouch) = 0;
    virtual void Destroy() = 0;
    // Draws the window above everything else in the layer.
    virtual void MoveWindowToTop(const std::shared_ptr<IWindow> &window) = 0;
    // Shows or hides the whole layer.
    virtual void SetActive(bool active) = 0;
    virtual void AddWindow(const std::shared_ptr<IWindow> &window) = 0;
    virtual void RemoveWindow(const std::shared_ptr<IWindow> &window) = 0;
    virtual void AddWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) = 0;
    virtual void RemoveWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) = 0;
    virtual void ScreenResize() = 0;
};

} // namespace zemra
