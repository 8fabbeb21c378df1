// The order children are drawn in (and hit in reverse): by sorting order, then child order.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"

#include <algorithm>
#include <vector>

namespace zemra::detail {

inline void DrawOrder(const UIComponent &c, std::vector<UIObject *> &out) {
    out.assign(c.Children().begin(), c.Children().end());
    std::stable_sort(out.begin(), out.end(),
                     [](const UIObject *a, const UIObject *b) { return a->SortingOrder() < b->SortingOrder(); });
}

} // namespace zemra::detail
