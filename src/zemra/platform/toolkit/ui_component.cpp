/*
 * Keeps the child list and each child's parent pointer in step, so an object sits in at most one
 * component's list. Adding, moving and removing only relink objects; Dispose is what ends them,
 * children before the component itself. ConstructFromResource loads the item's assets, lets
 * UIBuilder fill the component and then calls OnConstruct.
 */
#include "zemra/platform/toolkit/ui_component.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/detail/ui_builder.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <algorithm>

namespace zemra {

UIObject *UIComponent::AddChild(UIObject *child) { return AddChildAt(child, NumChildren()); }

UIObject *UIComponent::AddChildAt(UIObject *child, int index) {
    if (!child) throw ZemraException("AddChild: null child");
    if (child->IsDisposed()) throw ZemraException("AddChild: '" + child->Name() + "' is disposed");
    // Starts at this component and climbs to the top, so the child itself and every ancestor are
    // caught before a cycle can form.
    for (const UIObject *p = this; p; p = p->Parent()) {
        if (p == child) throw ZemraException("AddChild: '" + child->Name() + "' cannot be added under itself");
    }
    if (child->_parent == this) {
        // Re-adding moves it, as the last position means "on top".
        SetChildIndex(child, index >= NumChildren() ? NumChildren() - 1 : index);
        return child;
    }
    if (child->_parent) child->_parent->Detach(child);
    index = std::clamp(index, 0, NumChildren());
    _children.insert(_children.begin() + index, child);
    child->_parent = this;
    return child;
}

void UIComponent::Detach(UIObject *child) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    _children.erase(it);
    child->_parent = nullptr;
}

void UIComponent::RemoveChild(UIObject *child) {
    if (child && child->_parent == this) Detach(child);
}

void UIComponent::RemoveChildren() {
    // The list is emptied before the parent pointers are cleared; the children themselves live on
    // without a parent.
    auto children = std::move(_children);
    _children.clear();
    for (UIObject *c : children) c->_parent = nullptr;
}

void UIComponent::SetChildIndex(UIObject *child, int index) {
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    _children.erase(it);
    // The index counts positions with the child already taken out. Moving B to 2 in A, B, C first
    // leaves A, C and then inserts at 2, giving A, C, B.
    index = std::clamp(index, 0, NumChildren());
    _children.insert(_children.begin() + index, child);
}

int UIComponent::GetChildIndex(const UIObject *child) const {
    auto it = std::find(_children.begin(), _children.end(), child);
    return it == _children.end() ? -1 : static_cast<int>(it - _children.begin());
}

UIObject *UIComponent::GetChildAt(int index) const {
    if (index < 0 || index >= NumChildren()) return nullptr;
    return _children[static_cast<size_t>(index)];
}

UIObject *UIComponent::GetChild(const std::string &name) const {
    for (UIObject *c : _children) {
        if (c->Name() == name) return c;
    }
    return nullptr;
}

UIObject *UIComponent::Find(const std::string &path) const {
    const UIComponent *at = this;
    UIObject *found = nullptr;
    size_t start = 0;
    // For "DownloadDialog/btn" the first pass takes characters 0 to 13 and continues at 15; the
    // second takes "btn" and sets start to 19, past the size of 18. Because of `<=`, an empty path
    // or a trailing slash looks for a child with an empty name.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Null here means the previous step found an object that is no component, yet the path
        // goes on below it.
        if (!at) return nullptr;
        found = at->GetChild(path.substr(start, end - start));
        if (!found) return nullptr;
        at = dynamic_cast<const UIComponent *>(found);
        start = end + 1;
    }
    return found;
}

UIController *UIComponent::GetController(const std::string &name) const {
    for (const auto &c : _controllers) {
        if (c->Name() == name) return c.get();
    }
    return nullptr;
}

UIController *UIComponent::GetControllerAt(int index) const {
    if (index < 0 || index >= NumControllers()) return nullptr;
    return _controllers[static_cast<size_t>(index)].get();
}

UIController *UIComponent::AddController(std::string name, std::vector<std::string> pageNames, int selected) {
    _controllers.push_back(std::make_shared<UIController>(std::move(name), std::move(pageNames), selected));
    return _controllers.back().get();
}

void UIComponent::MakeFullScreen() {
    // The size is copied once; nothing here follows a later change of the root.
    UIRoot *root = UIRoot::Inst();
    SetSize(root->Width(), root->Height());
}

void UIComponent::ConstructFromResource() {
    if (!_packageItem) throw ZemraException("ConstructFromResource: '" + Name() + "' has no package item");
    // Resources first, so that a missing one leaves the component as it was.
    if (UIPackage *package = UIPackage::GetByName(_packageItem->packageName)) package->LoadItemAsset(*_packageItem);
    detail::UIBuilder::Fill(*this, *_packageItem);
    OnConstruct();
}

void UIComponent::Dispose() {
    if (IsDisposed()) return;
    // Children first, last to first, so each leaves a list that is still in order.
    while (!_children.empty()) {
        // The list is read afresh on each pass, since disposing a child may change it. Detach runs
        // only if the child is still last, so the loop moves on whether or not Dispose unlinked
        // it.
        UIObject *child = _children.back();
        child->Dispose();
        if (!_children.empty() && _children.back() == child) Detach(child);
    }
    UIObject::Dispose();
}

} // namespace zemra
