// UIComponent: a display object with ordered children (drawn in order, later on top), controllers
// and, when made from a package, its package item. Game classes derive from it; a package builds
// them through a factory (UIPackage::CreateObject with a class). Children are owned by the toolkit,
// not by the component: removing one does not dispose it; disposing the component disposes them.
// Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_controller.h"
#include "zemra/platform/toolkit/ui_object.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

struct UIPackageItem;

class UIComponent : public UIObject {
public:
    const char *Kind() const override { return "component"; }

    // Appends the child last (drawn on top); a child already here moves to the end, one under
    // another parent leaves it first. Returns the child. Adding itself or an ancestor throws.
    UIObject *AddChild(UIObject *child);
    // Inserts at `index` (clamped to 0..NumChildren()).
    UIObject *AddChildAt(UIObject *child, int index);
    // The child is detached, not disposed. Not a child: no-op.
    void RemoveChild(UIObject *child);
    void RemoveChildren();
    // Moves the child to `index` (clamped); the others shift.
    void SetChildIndex(UIObject *child, int index);
    int GetChildIndex(const UIObject *child) const;
    // Null when out of range.
    UIObject *GetChildAt(int index) const;
    // The first child with that name, or null.
    UIObject *GetChild(const std::string &name) const;
    int NumChildren() const { return static_cast<int>(_children.size()); }
    const std::vector<UIObject *> &Children() const { return _children; }
    // The object at a path of child names below this one ("DownloadDialog/btn"), or null.
    UIObject *Find(const std::string &path) const;

    UIController *GetController(const std::string &name) const;
    UIController *GetControllerAt(int index) const;
    int NumControllers() const { return static_cast<int>(_controllers.size()); }
    UIController *AddController(std::string name, std::vector<std::string> pageNames, int selected = 0);

    // Size = the root's logical size.
    void MakeFullScreen();

    // A background filled behind the children (none by default).
    std::optional<Color> Fill() const { return _fill; }
    void SetFill(std::optional<Color> fill) { _fill = fill; }

    // The item it was made from (kept alive while the component lives), or null.
    const std::shared_ptr<const UIPackageItem> &PackageItem() const { return _packageItem; }
    void SetPackageItem(std::shared_ptr<const UIPackageItem> item) { _packageItem = std::move(item); }
    // Builds the children and controllers of the package item set on it, as a package does for a new
    // object. Throws ZemraException when no item is set or a resource of the item cannot be loaded.
    void ConstructFromResource();

    void Dispose() override;

protected:
    UIComponent() = default;
    // Called after the component was filled from its package item (children and controllers exist).
    virtual void OnConstruct() {}

private:
    friend class UIObject;
    friend struct UIObjectAccess;
    void Detach(UIObject *child);

    std::vector<UIObject *> _children;
    std::vector<std::shared_ptr<UIController>> _controllers;
    std::shared_ptr<const UIPackageItem> _packageItem;
    std::optional<Color> _fill;
};

} // namespace zemra
