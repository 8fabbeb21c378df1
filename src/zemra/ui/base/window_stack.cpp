/*
 * Keeps windows in a vector and rewrites StackPos with each change, so that the stored position
 * matches the index. Leaving the stack sets it to -1, which PushWindowToTop takes as being in no
 * stack and answers with a plain Push. For a window already open it either unwinds with Pop or
 * rotates the vector.
 */
#include "zemra/ui/base/window_stack.h"

#include <algorithm>

namespace zemra {

void WindowStack::Clear() {
    for (auto &window : _windows) window->SetStackPos(-1);
    _windows.clear();
    _popWindows.clear();
}

std::shared_ptr<IWindow> WindowStack::GetWindow(const std::string &windowName) const {
    for (const auto &window : _windows)
        if (window->Name() == windowName) return window;
    return nullptr;
}

std::shared_ptr<IWindow> WindowStack::GetWindow(int32_t index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return _windows[index];
}

void WindowStack::Push(std::shared_ptr<IWindow> window) {
    _windows.push_back(std::move(window));
    _windows.back()->SetStackPos(Count() - 1);
}

std::shared_ptr<IWindow> WindowStack::Pop() {
    if (_windows.empty()) return nullptr;
    auto window = std::move(_windows.back());
    _windows.pop_back();
    window->SetStackPos(-1);
    return window;
}

bool WindowStack::PopWindow(const std::shared_ptr<IWindow> &window) {
    for (auto i = _windows.size(); i-- > 0;) {
        if (_windows[i] != window) continue;
        // Removing B from A, B, C moves C from position 2 to 1.
        for (auto above = i + 1; above < _windows.size(); ++above)
            _windows[above]->SetStackPos(_windows[above]->StackPos() - 1);
        // Done before the erase, because `window` may refer to the very element that erase
        // overwrites.
        window->SetStackPos(-1);
        _windows.erase(_windows.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

WindowStack::WindowList *WindowStack::PushWindowToTop(const std::shared_ptr<IWindow> &window, bool popTopWindows) {
    if (window->StackPos() == -1) {
        Push(window);
        return nullptr;
    }
    if (popTopWindows) {
        // Drops the previous call's result. With A, B, C, D and B asked for, the list becomes D,
        // C.
        _popWindows.clear();
        while (!_windows.empty() && _windows.back() != window) _popWindows.push_back(Pop());
        return &_popWindows;
    }
    auto found = std::find(_windows.begin(), _windows.end(), window);
    // A window whose StackPos belongs to another stack is not moved here.
    if (found == _windows.end()) return nullptr;
    // Moving B up turns A, B, C, D into A, C, D, B; only positions from B's old index on need
    // renumbering.
    std::rotate(found, found + 1, _windows.end());
    for (auto i = static_cast<size_t>(found - _windows.begin()); i < _windows.size(); ++i)
        _windows[i]->SetStackPos(static_cast<int32_t>(i));
    return nullptr;
}

} // namespace zemra
