/*
 * Turns a screen point or a path into a click on one object. TapAt divides the point by the root's
 * scale factor, HitTest searches the tree from front to back, and the object found gets Click.
 * ClickPath ignores geometry and the touchable flag and checks only that the target and its
 * ancestors below the root are shown.
 */
#include "zemra/platform/toolkit/ui_input.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/toolkit/detail/draw_order.h"
#include "zemra/platform/toolkit/ui_root.h"

namespace zemra {
namespace {

// (x, y) relative to the component's top-left corner.
UIObject *Hit(const UIComponent &c, float x, float y) {
    std::vector<UIObject *> order;
    detail::DrawOrder(c, order);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        UIObject *o = *it;
        if (!o->IsShown() || !o->Touchable()) continue;
        Rect r = o->LocalRect();
        bool inside = r.Contains({x, y});
        // The point is moved into the child's own coordinates: x 50 over a child at x 30 becomes
        // 20.
        if (auto *child = dynamic_cast<UIComponent *>(o)) {
            // Children may lie outside their component's box, so they are tried first.
            if (UIObject *hit = Hit(*child, x - r.x, y - r.y)) return hit;
            // A component that is not opaque lets the search go on to the siblings behind it.
            if (inside && child->Opaque()) return child;
        } else if (inside) {
            return o;
        }
    }
    return nullptr;
}

} // namespace

UIObject *UIInput::HitTest(float x, float y) { return Hit(*UIRoot::Inst(), x, y); }

const UIObject *UIInput::TapAt(float x, float y) {
    float scale = UIRoot::Inst()->ContentScaleFactor();
    UIObject *hit = HitTest(x / scale, y / scale);
    if (!hit) return nullptr;
    try {
        // An exception from a listener is logged here, so the tap still counts as taken; ClickPath
        // lets it through.
        hit->Click();
    } catch (...) {
        LogConsole::Exception(std::current_exception(), "tap on " + hit->Path());
    }
    return hit;
}

UIObject *UIInput::Find(const std::string &path) { return UIRoot::Inst()->Find(path); }

void UIInput::ClickPath(const std::string &path) {
    UIObject *o = Find(path);
    if (!o) throw ZemraException("No UI object at '" + path + "'");
    for (const UIObject *p = o; p && p != UIRoot::Inst(); p = p->Parent()) {
        if (!p->IsShown()) throw ZemraException("UI object '" + path + "' is not shown ('" + p->Path() + "' is hidden)");
    }
    o->Click();
}

} // namespace zemra
