/*
 * Gives one window group its layer: a component under the toolkit's root whose children are the
 * group's windows and headers. Init builds the hidden component before it registers the group, and
 * Destroy disposes it. Adding a window or header without a root throws, while the other operations
 * leave the missing component alone.
 */
#include "zemra/ui/toolkit/window_container.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_group.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/window_base.h"
#include "zemra/ui/toolkit/window_header.h"

namespace zemra {
namespace {
// A null object passes through as null, which the add functions skip; an object of another class
// throws with its name, so a foreign window implementation is not silently ignored.
template <typename T, typename I> T *Component(const std::shared_ptr<I> &object) {
    auto *component = dynamic_cast<T *>(object.get());
    if (!component && object) throw ZemraException("WindowContainer: " + object->Name() + " is not a toolkit " + TypeName<T>());
    return component;
}
} // namespace

void WindowContainer::Init(const std::string &name, bool swallowTouch) {
    root = UIObject::New<UIComponent>();
    root->SetName(name);
    root->SetObjectName(name);
    root->SetVisible(false);
    root->SetOpaque(swallowTouch);
    root->SetSize(UIConstants::FullScreenRect.width, UIConstants::FullScreenRect.height, true);
    UIRoot::Inst()->AddChild(root);
    // Comes last because the group receives this container, whose component must already be in
    // place.
    WindowManager::AddWindowGroup(std::make_shared<zemra::WindowGroup>(name, shared_from_this()));
}

void WindowContainer::SetDepth(int32_t depth) {
    // The number is kept even when there is no root to order.
    _depth = depth;
    if (root) UIRoot::Inst()->SetChildIndex(root, depth);
}

void WindowContainer::Destroy() {
    if (root) root->Dispose();
    // Cleared so that later calls see there is no layer and do not reach the disposed component.
    root = nullptr;
    _windowGroup = nullptr;
}

void WindowContainer::MoveWindowToTop(const std::shared_ptr<IWindow> &window) {
    // The last child index is the top: with four children the window goes to index 3. The window
    // is expected to be among them already.
    if (root) window->SetDepth(root->NumChildren() - 1);
}

void WindowContainer::SetActive(bool active) {
    if (root) root->SetVisible(active);
}

void WindowContainer::AddWindow(const std::shared_ptr<IWindow> &window) {
    if (!root) throw ZemraException("WindowContainer: AddWindow before Init");
    if (auto *w = Component<WindowBase>(window)) w->SetParent(root);
}

void WindowContainer::RemoveWindow(const std::shared_ptr<IWindow> &window) {
    if (root) root->RemoveChild(Component<WindowBase>(window));
}

void WindowContainer::AddWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) {
    if (!root) throw ZemraException("WindowContainer: AddWindowHeader before Init");
    if (auto *h = Component<WindowHeader>(windowHeader)) h->SetParent(root);
}

void WindowContainer::RemoveWindowHeader(const std::shared_ptr<IWindowHeader> &windowHeader) {
    if (root) root->RemoveChild(Component<WindowHeader>(windowHeader));
}

void WindowContainer::ScreenResize() {
    if (root) root->SetSize(UIConstants::FullScreenRect.width, UIConstants::FullScreenRect.height, true);
}

void WindowContainer::SetIgnoreGetTopWindow(bool ignore) {
    if (_windowGroup) _windowGroup->SetIgnoreGetTopWindow(ignore);
}

} // namespace zemra
