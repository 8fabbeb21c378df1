/*
 * Converts the safe area from screen pixels to root units and positions objects by fractions of an
 * area.
 */
#include "zemra/boot/detail/boot_layout.h"

#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_root.h"

namespace zemra::detail {

Rect SafeAreaInRoot() {
    float scale = UIRoot::Inst()->ContentScaleFactor();
    // Keeps the divisions below from using a zero or negative scale.
    if (scale <= 0) scale = 1;
    Rect area = Screen::SafeArea();
    // Screen areas count from the bottom-left corner; the toolkit's from the top-left.
    float top = static_cast<float>(Screen::Height()) - area.YMax();
    // With a screen height of 2000, YMax 1900 and scale 2, top is 100 and the result's y is 50.
    return Rect{area.x / scale, top / scale, area.width / scale, area.height / scale};
}

void Anchor(UIObject *object, Rect area, float ax, float ay, float dx, float dy) {
    if (!object) return;
    float x = area.x + area.width * ax - object->Width() * ax + dx;
    float y = area.y + area.height * ay - object->Height() * ay + dy;
    object->SetTopLeft(x, y);
}

} // namespace zemra::detail

namespace zemra::detail {

void AnchorAcross(UIObject *object, Rect area, float ay, float dy) {
    if (!object) return;
    object->SetSize(UIRoot::Inst()->Width(), object->Height());
    // The -area.x cancels the area's left offset, so the object starts at the root's left edge.
    Anchor(object, area, 0, ay, -area.x, dy);
}

} // namespace zemra::detail
