/*
 * Runs one layer of windows as a stack whose last entry is the top, next to a by-name map of
 * existing windows and a set of those showing. Show() finds or creates the window, applies its
 * type to the stack, then pushes and shows it; Close() pops it, works out again what shows below,
 * and disposes of it last. Resources, events and registrations go through WindowManager's static
 * calls. Callbacks can re-enter the group, so lists are copied before they are walked and some
 * results are checked again after a call.
 */
#include "zemra/ui/base/window_group.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/ui/base/i_window_resource.h"
#include "zemra/ui/base/window_header_info.h"
#include "zemra/ui/base/window_manager.h"

#include <vector>

namespace zemra {
namespace {

// Destroyed with its resource, or recycled into the resource cache for the next show of its name.
template <typename W> void DisposeOf(const std::shared_ptr<W> &windowOrHeader) {
    if (windowOrHeader->DestroyOnClose()) {
        windowOrHeader->Destroy();
        WindowManager::Destroy(windowOrHeader->Resource());
    } else {
        windowOrHeader->Recycle();
        WindowManager::Recycle(windowOrHeader->Resource());
    }
}

} // namespace

WindowGroup::WindowGroup(std::string name, std::shared_ptr<IWindowContainer> container)
    : _name(std::move(name)), _container(std::move(container)) {
    if (_container) _container->SetWindowGroup(this);
}

void WindowGroup::Destroy() {
    CloseAllWindows();
    if (_container) _container->Destroy();
    _container.reset();
}

void WindowGroup::AddWindow(const std::shared_ptr<IWindow> &window) {
    if (_container) _container->AddWindow(window);
    windows.Set(window->Name(), window);
}

std::shared_ptr<IWindow> WindowGroup::GetWindow(const std::string &windowName) const {
    const auto *found = windows.Find(windowName);
    return found ? *found : nullptr;
}

void WindowGroup::RemoveWindow(const std::shared_ptr<IWindow> &window) {
    const auto *found = windows.Find(window->Name());
    if (found && *found == window) windows.Remove(window->Name());
    showWindows.erase(window);
    if (_container) _container->RemoveWindow(window);
}

void WindowGroup::Clear() {
    windows.Clear();
    showWindows.clear();
    stack.Clear();
}

bool WindowGroup::Holds(const std::shared_ptr<IWindow> &window) const {
    const auto *found = windows.Find(window->Name());
    return found && *found == window;
}

// Group show, by name. The checks at the top are what keeps showing the window on top constant-time.
std::shared_ptr<IWindow> WindowGroup::Show(const std::string &windowName, const std::any &userdata) {
    auto window = GetWindow(windowName);
    if (window) {
        if (showWindows.count(window) && stack.Top() == window) {
            window->Show(userdata);
            UpdateActive();
            return window;
        }
        // Stack A, B, C with C on top, and B shown again with CloseTop: C is closed by B, and A
        // stays. CloseAll is left to ApplyType(), which closes the windows below as well.
        if (HasFlag(window->Type(), WindowType::CloseTop) && !HasFlag(window->Type(), WindowType::CloseAll)) {
            // Taken out of the reused list, which closing them may refill, and which would
            // otherwise keep them alive.
            std::vector<std::shared_ptr<IWindow>> above;
            if (auto *popped = stack.PushWindowToTop(window, true)) above.swap(*popped);
            for (const auto &closed : above) CloseByWindow(closed, window);
        }
        // Taken off before ApplyType() runs, since that works on whatever the stack holds: with
        // CloseAll, the window would otherwise be closed by its own show.
        stack.PopWindow(window);
    } else {
        window = CreateWindow(windowName);
    }
    ShowInStack(window, userdata);
    UpdateActive();
    return window;
}

std::shared_ptr<IWindow> WindowGroup::CreateWindow(const std::string &windowName) {
    auto resource = WindowManager::GetResource(windowName);
    if (!resource) throw ZemraException("窗口（" + windowName + "）未注册");
    auto window = resource->GetWindow<IWindow>();
    if (!window) throw ZemraException("窗口（" + windowName + "）的资源没有创建出窗口");
    // Group and resource are set before Init(), so Init() can already use them. AddWindow() comes
    // after it, so a throw from Init() leaves no half-made window in the group.
    window->SetWindowGroup(weak_from_this().lock());
    window->SetResource(resource);
    window->Init();
    AddWindow(window);
    return window;
}

void WindowGroup::ShowInStack(const std::shared_ptr<IWindow> &window, const std::any &userdata) {
    ApplyType(window);
    stack.Push(window);
    showWindows.insert(window);
    if (_container) _container->MoveWindowToTop(window);
    window->Show(userdata);
    // The window's own Show() may have closed it, or shown another window above it: a closed window
    // gets no header and no Show event after its Close event, and the header stays with the top.
    if (!Holds(window)) return;
    if (stack.Top() == window) ProcessHeader(window);
    WindowManager::SendWindowShow(window);
}

// CloseAll wins over the other flags. CloseOne goes on to the hide rules, which then see the stack
// without the closed window: with A and B open, CloseOne plus HideOne closes B and hides A.
// OnCover() goes to the old top only when the type is exactly Normal.
void WindowGroup::ApplyType(const std::shared_ptr<IWindow> &window) {
    auto type = window->Type();
    if (HasFlag(type, WindowType::CloseAll)) {
        while (auto closed = stack.Pop()) CloseByWindow(closed, window);
        return;
    }
    if (HasFlag(type, WindowType::CloseOne)) {
        if (auto closed = stack.Pop()) CloseByWindow(closed, window);
    }
    if (HasFlag(type, WindowType::HideAll)) {
        // Copied: a window's Hide() may change the stack.
        auto open = stack.Windows();
        for (const auto &hidden : open) HideWindow(hidden, window);
        return;
    }
    if (HasFlag(type, WindowType::HideOne)) {
        HideWindow(stack.Top(), window);
        return;
    }
    if (type == WindowType::Normal) {
        if (auto top = stack.Top()) top->OnCover();
    }
}

void WindowGroup::CloseByWindow(const std::shared_ptr<IWindow> &closed, const std::shared_ptr<IWindow> &shown) {
    // The Close event goes out while the group still finds the window by name, though the caller
    // has already taken it off the stack.
    WindowManager::SendWindowClose(closed);
    closed->OnCloseByWindow(shown);
    closed->Close({});
    RemoveFromGroup(closed);
}

void WindowGroup::HideWindow(const std::shared_ptr<IWindow> &window, const std::shared_ptr<IWindow> &hideByWindow) {
    if (!window) return;
    // The hider is updated even for a window already hidden; Hide() runs only if the window was in
    // the showing set, so hiding twice calls it once.
    window->SetHideByWindow(hideByWindow);
    if (showWindows.erase(window)) window->Hide();
}

void WindowGroup::Hide(const std::string &windowName) {
    if (auto window = GetWindow(windowName)) HideWindow(window, nullptr);
    UpdateActive();
}

void WindowGroup::Close(const std::string &windowName, const std::any &userdata) {
    auto window = GetWindow(windowName);
    if (window) {
        // Popped before the recompute, so the windows below are judged as if this one were gone.
        // It stays in the map until RemoveFromGroup(), so a Close listener that shows it again
        // gets this same window, not a new one.
        stack.PopWindow(window);
        RecomputeAfterClose();
        WindowManager::SendWindowClose(window);
        // A listener of the Close event showed it again: it stays open.
        if (window->StackPos() < 0) {
            window->Close(userdata);
            RemoveFromGroup(window);
        }
    }
    UpdateActive();
}

void WindowGroup::ShowAgain(const std::shared_ptr<IWindow> &window) {
    if (showWindows.count(window)) return;
    window->SetHideByWindow(nullptr);
    window->ShowFromHide();
    showWindows.insert(window);
    ProcessHeader(window);
    WindowManager::SendWindowShow(window);
}

// Walks from the top down. Below a HideAll window the others are hidden by it; below a HideOne
// window each is hidden by its direct neighbour above. Stack A, B, C with A and B Normal: if C is
// HideOne, B is hidden by C and A by B; if C is HideAll, both are hidden by C.
void WindowGroup::RecomputeAfterClose() {
    std::shared_ptr<IWindow> hider, previous;
    bool hideOneSeen = false, revealed = false, shownAgain = false;
    // Copied: the windows' callbacks may change the stack.
    auto open = stack.Windows();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        const auto &window = *it;
        if (hideOneSeen || hider) {
            HideWindow(window, hideOneSeen ? previous : hider);
        } else if (!showWindows.count(window)) {
            ShowAgain(window);
            shownAgain = true;
        } else if (!revealed && !shownAgain) {
            // At most one OnReveal() per close, and none after a window was shown again. Closing C
            // above A and B, all Normal and showing: B gets it, A does not.
            window->OnReveal();
            revealed = true;
        }
        auto type = window->Type();
        if (HasFlag(type, WindowType::HideAll))
            hider = window;
        else if (HasFlag(type, WindowType::HideOne))
            hideOneSeen = true;
        previous = window;
    }
    // Done last, because ShowAgain() may have processed the header for a lower window. With an
    // empty stack the null top closes the header.
    ProcessHeader(stack.Top());
}

// Removal: the window's event registrations end, it leaves the group, and it is disposed of.
void WindowGroup::RemoveFromGroup(const std::shared_ptr<IWindow> &window) {
    WindowManager::RemoveEvent(window.get());
    RemoveWindow(window);
    DisposeOf(window);
}


void WindowGroup::CloseAllWindows() {
    auto open = stack.Windows();
    for (const auto &window : open) {
        WindowManager::RemoveEvent(window.get());
        window->Close({});
        DisposeOf(window);
    }
    CloseHeader();
    Clear();
    UpdateActive();
}

void WindowGroup::ProcessHeader(const std::shared_ptr<IWindow> &window) {
    auto info = window ? window->GetWindowHeader() : nullptr;
    if (!info) {
        CloseHeader();
        return;
    }
    if (windowHeader && windowHeader->Name() == info->Name) {
        auto header = windowHeader;
        header->Show(window, info->Userdata);
    } else {
        CloseHeader();
        auto resource = WindowManager::GetResource(info->Name);
        auto header = resource ? resource->GetWindow<IWindowHeader>() : nullptr;
        if (!header) {
            // Copied because Recycle() clears the info's Name, which the message still needs.
            auto name = info->Name;
            info->Recycle();
            throw ZemraException("窗口头（" + name + "）未注册或不是窗口头");
        }
        header->SetResource(resource);
        header->Init();
        if (_container) _container->AddWindowHeader(header);
        windowHeader = header;
        header->Show(window, info->Userdata);
    }
    info->Recycle();
}

void WindowGroup::CloseHeader() {
    if (!windowHeader) return;
    // Moved out before the callbacks, so a nested CloseHeader() finds null and cannot close the
    // same header twice.
    auto header = std::move(windowHeader);
    windowHeader.reset();
    WindowManager::RemoveEvent(header.get());
    if (_container) _container->RemoveWindowHeader(header);
    header->Close();
    DisposeOf(header);
}

void WindowGroup::Cover(const std::shared_ptr<IWindowGroup> &windowGroup) {
    auto top = stack.Top();
    if (top && showWindows.count(top)) top->OnCover();
    OnCover(windowGroup);
}

void WindowGroup::Reveal() {
    auto top = stack.Top();
    if (top && showWindows.count(top)) top->OnReveal();
    OnReveal();
}

void WindowGroup::ShowGroup() { UpdateActive(); }

// Only the container is switched off; the stack and the showing set stay as they are, and
// ShowGroup() switches it on again if the stack is not empty.
void WindowGroup::HideGroup() {
    if (_container) _container->SetActive(false);
}

void WindowGroup::ScreenResize() {
    if (_container) _container->ScreenResize();
    // Copied: a window's resize may close windows.
    std::vector<std::shared_ptr<IWindow>> all;
    for (const auto &entry : windows) all.push_back(entry.second);
    for (const auto &window : all) window->ScreenResize();
    if (auto header = windowHeader) header->ScreenResize();
}

int32_t WindowGroup::CompareTo(const IWindowGroup &other) const {
    // A larger Depth sorts first, and no container counts as 0: this group at 300 against another
    // at 100 gives 100 - 300 = -200, so this one comes earlier.
    auto depthOf = [](const IWindowGroup &group) { return group.Container() ? group.Container()->Depth() : 0; };
    return depthOf(other) - depthOf(*this);
}

void WindowGroup::UpdateActive() {
    if (_container) _container->SetActive(!stack.Empty());
}

} // namespace zemra
