/*
 * Turns a parsed tree of node descriptions into live display objects. Create makes the root and,
 * for a component, goes through ConstructFromResource, which calls back into Fill; other kinds
 * only get their properties. Fill and Children recurse through FillFrom, so a nested component
 * gets its referenced item's content first and then the node's own. Each child is created, added
 * to its parent, filled, given its properties and last gated, and the later steps rely on the
 * earlier ones.
 */
#include "zemra/platform/toolkit/detail/ui_builder.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/toolkit/ui_button.h"
#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/platform/toolkit/ui_image.h"
#include "zemra/platform/toolkit/ui_loader.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_progress_bar.h"

namespace zemra::detail {
namespace {

// `package` may be null when no package of that name is found; images are then left without a
// texture.
struct Build {
    const UIPackageItem &top;
    UIPackage *package;
};

void Children(Build &b, UIComponent &parent, const UINodeDescription &node);

UIObject *NewFor(const UINodeDescription &node) {
    switch (node.kind) {
    case UINodeKind::Object:
        return UIObject::New<UIObject>();
    case UINodeKind::Component:
        return UIObject::New<UIComponent>();
    case UINodeKind::Text:
        return UIObject::New<UIText>();
    case UINodeKind::Button:
        return UIObject::New<UIButton>();
    case UINodeKind::Progress:
        return UIObject::New<UIProgressBar>();
    case UINodeKind::Graph:
        return UIObject::New<UIGraph>();
    case UINodeKind::Image:
        return UIObject::New<UIImage>();
    case UINodeKind::Loader:
        return UIObject::New<UILoader>();
    }
    // The switch has no default, so only a value outside the listed kinds gets here.
    throw ZemraException("unknown node kind");
}

// The node's own properties; `asReference` skips the size the referenced item already gave.
void Apply(Build &b, UIObject &o, const UINodeDescription &n) {
    o.SetName(n.name);
    o.SetPivot(n.pivot.x, n.pivot.y, n.pivotAsAnchor);
    // A dimension the node leaves out keeps its current value. With a referenced item of 200x100
    // and a node that gives only width 300, FillFrom has already set 200x100, so this yields
    // 300x100.
    if (n.width || n.height) o.SetSize(n.width.value_or(o.Width()), n.height.value_or(o.Height()), true);
    o.SetXY(n.x, n.y);
    o.SetVisible(n.visible);
    o.SetTouchable(n.touchable);
    o.SetOpaque(n.opaque);
    o.SetAlpha(n.alpha);
    o.SetSortingOrder(n.sortingOrder);
    switch (n.kind) {
    case UINodeKind::Text:
    case UINodeKind::Button: {
        // Buttons share the text branch because UIButton derives from UIText; only the face is
        // specific to them.
        auto &t = static_cast<UIText &>(o);
        t.SetText(n.text);
        t.SetFont(n.font);
        t.SetFontSize(n.fontSize);
        t.SetTextColor(n.color);
        t.SetAlign(n.align);
        t.SetVerticalAlign(n.verticalAlign);
        t.SetSingleLine(n.singleLine);
        if (n.kind == UINodeKind::Button && n.fill) static_cast<UIButton &>(o).SetFace(n.fill);
        break;
    }
    case UINodeKind::Progress: {
        auto &p = static_cast<UIProgressBar &>(o);
        p.SetMax(n.max);
        p.SetValue(n.value);
        p.SetBarColor(n.barColor);
        if (n.fill) p.SetTrack(n.fill);
        break;
    }
    case UINodeKind::Graph:
        // The rectangle takes the object's size, so this must come after SetSize above. With
        // neither a fill nor a line nothing is drawn; with a line alone the fill is white.
        if (n.fill || n.lineSize > 0) {
            static_cast<UIGraph &>(o).DrawRect(o.Width(), o.Height(), n.lineSize, n.lineColor,
                                               n.fill.value_or(Color{1, 1, 1, 1}));
        }
        break;
    case UINodeKind::Image: {
        auto &image = static_cast<UIImage &>(o);
        image.SetTint(n.fill.value_or(Color{1, 1, 1, 1}));
        if (!n.resource.empty() && b.package) image.SetTexture(b.package->GetTexture(n.resource));
        break;
    }
    case UINodeKind::Loader:
        static_cast<UILoader &>(o).SetUrl(n.address);
        break;
    case UINodeKind::Component:
        if (n.fill) static_cast<UIComponent &>(o).SetFill(n.fill);
        break;
    case UINodeKind::Object:
        break;
    }
}

void Controllers(UIComponent &c, const UINodeDescription &n) {
    for (const auto &d : n.controllers) c.AddController(d.name, d.pages, d.selected);
}

// Gates are resolved against the nearest enclosing component that has the controller.
void Gate(UIObject &o, const UINodeDescription &n, UIComponent &parent) {
    if (n.gateController.empty()) return;
    // The search climbs from the direct parent through Parent(), and the first match wins. When no
    // ancestor has the controller, no gate is set.
    for (UIComponent *c = &parent; c; c = c->Parent()) {
        if (UIController *controller = c->GetController(n.gateController)) {
            o.SetPageGate(controller, n.gatePages);
            return;
        }
    }
}

void FillFrom(Build &b, UIComponent &c, const UINodeDescription &n) {
    // The referenced item's controllers and children go in before the node's own. The node's
    // children therefore come later in child order, and if both define a controller of the same
    // name, GetController finds the referenced item's.
    if (n.itemRef) {
        const UINodeDescription &ref = n.itemRef->root;
        if (ref.width || ref.height) c.SetSize(ref.width.value_or(0), ref.height.value_or(0), true);
        if (ref.fill) c.SetFill(ref.fill);
        Controllers(c, ref);
        Children(b, c, ref);
        c.SetPackageItem(n.itemRef);
    }
    Controllers(c, n);
    Children(b, c, n);
}

void Children(Build &b, UIComponent &parent, const UINodeDescription &node) {
    for (const auto &n : node.children) {
        UIObject *child = NewFor(n);
        UIPackage::CountCreated(n.kind == UINodeKind::Graph || n.kind == UINodeKind::Image);
        // Added before it is filled, so that gates deeper in the subtree can climb through this
        // child to controllers of outer components.
        parent.AddChild(child);
        // Filled before Apply, so the node's own size and fill override those of the referenced
        // item.
        if (n.kind == UINodeKind::Component) FillFrom(b, static_cast<UIComponent &>(*child), n);
        Apply(b, *child, n);
        Gate(*child, n, parent);
    }
}

} // namespace

UIObject *UIBuilder::Create(const UIPackageItem &item, std::unique_ptr<UIComponent> made) {
    Build b{item, UIPackage::GetByName(item.packageName)};
    const UINodeDescription &n = item.root;
    UIObject *o;
    if (made) {
        // `made` is a UIComponent, and Apply casts by node kind, so any other kind must be refused
        // here.
        if (n.kind != UINodeKind::Component)
            throw ZemraException("UI package '" + item.packageName + "', item '" + item.name +
                                 "': a class can only be given for a component");
        o = UIObject::Adopt(std::move(made));
    } else {
        o = NewFor(n);
    }
    UIPackage::CountCreated(n.kind == UINodeKind::Graph || n.kind == UINodeKind::Image);
    try {
        if (auto *c = dynamic_cast<UIComponent *>(o)) {
            // The item is looked up again by name because the component keeps a shared pointer,
            // while `item` is only a reference.
            c->SetPackageItem(UIPackage::GetItem(item.packageName, item.name));
            UIPackage::EnterConstruction();
            // Leaving in a destructor keeps the enter and leave calls paired when construction
            // throws.
            struct Leave {
                ~Leave() { UIPackage::LeaveConstruction(); }
            } leave;
            c->ConstructFromResource();
        }
        // Runs after OnConstruct, so position, visibility, alpha and the like come from the node
        // even if a class set them there.
        Apply(b, *o, n);
        // Replaces the root node's name, which Apply has just set, with the item's name.
        o->SetName(item.name);
    } catch (...) {
        // A half-built object is disposed before the exception goes on; for a component that
        // includes the children already added.
        o->Dispose();
        throw;
    }
    return o;
}

void UIBuilder::Fill(UIComponent &component, const UIPackageItem &item) {
    Build b{item, UIPackage::GetByName(item.packageName)};
    const UINodeDescription &n = item.root;
    if (n.width || n.height) component.SetSize(n.width.value_or(0), n.height.value_or(0), true);
    if (n.fill) component.SetFill(n.fill);
    FillFrom(b, component, n);
}

} // namespace zemra::detail
