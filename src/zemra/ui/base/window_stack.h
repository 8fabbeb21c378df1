// The open windows of one group, bottom first. Each window keeps its own index (StackPos, -1 when it
// is in no stack), so Contains() and the checks of a show are constant-time; PopWindow and the moves
// walk only the windows above the one concerned. PushWindowToTop's list of popped windows is one
// reused list: the caller empties it once it has used it, as it keeps the windows alive. Main thread only.
#pragma once

#include "zemra/ui/base/i_window.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class WindowStack {
public:
    using WindowList = std::vector<std::shared_ptr<IWindow>>;

    int32_t Count() const { return static_cast<int32_t>(_windows.size()); }
    bool Empty() const { return _windows.empty(); }
    const WindowList &Windows() const { return _windows; }
    // The last window, or null when the stack is empty.
    std::shared_ptr<IWindow> Top() const { return _windows.empty() ? nullptr : _windows.back(); }
    void Clear();
    // True for a window in any stack: only its StackPos is read.
    static bool Contains(const IWindow &window) { return window.StackPos() >= 0; }
    // The first window from the bottom with that name, or null.
    std::shared_ptr<IWindow> GetWindow(const std::string &windowName) const;
    // Null when the index is out of range.
    std::shared_ptr<IWindow> GetWindow(int32_t index) const;
    void Push(std::shared_ptr<IWindow> window);
    // Null when empty.
    std::shared_ptr<IWindow> Pop();
    // False, and nothing changed, when the window is not in this stack.
    bool PopWindow(const std::shared_ptr<IWindow> &window);
    // A window in no stack is pushed (null returned). Otherwise, with popTopWindows, the windows
    // above it are popped, top first, into the returned list; without it, the window moves to the
    // top (null returned).
    WindowList *PushWindowToTop(const std::shared_ptr<IWindow> &window, bool popTopWindows);

private:
    WindowList _windows;
    WindowList _popWindows;
};

} // namespace zemra
