// Placement helpers of the boot screens: the screen's safe area in the root's units (y down), and
// anchoring an object to a point of an area. Main thread only.
#pragma once

#include "zemra/platform/engine/math.h"

namespace zemra {
class UIObject;
}

namespace zemra::detail {

Rect SafeAreaInRoot();
// Puts the object's point (ax, ay) (fractions of its size) on the area's point (ax, ay), moved by
// (dx, dy) root units.
void Anchor(UIObject *object, Rect area, float ax, float ay, float dx = 0, float dy = 0);

} // namespace zemra::detail

namespace zemra::detail {

// Stretches the object across the root's width and anchors it like Anchor.
void AnchorAcross(UIObject *object, Rect area, float ay, float dy);

} // namespace zemra::detail
