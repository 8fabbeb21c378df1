// Builds display objects from parsed package items (UIPackage's object creation and
// UIComponent::ConstructFromResource). Resources come from the item's package while it is added.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_package_item.h"

namespace zemra::detail {

class UIBuilder {
public:
    // A new object for the item's root node; `made` (when given) supplies the component instance.
    static UIObject *Create(const UIPackageItem &item, std::unique_ptr<UIComponent> made);
    // Gives an existing component the item's size, controllers and children.
    static void Fill(UIComponent &component, const UIPackageItem &item);
};

} // namespace zemra::detail
