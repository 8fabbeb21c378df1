/*
 * Implements the base display object and the lists that own such objects. Adopt puts a new object
 * in the live list and notes its index in the object's slot. Dispose clears the life flag,
 * detaches the object, runs its listeners and moves it to the disposed list, which
 * FreeDisposedUIObjects empties later. Click depends on the life flags and on that delayed
 * freeing, since listeners may dispose objects while it runs.
 */
#include "zemra/platform/toolkit/ui_object.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/toolkit/detail/ui_objects.h"
#include "zemra/platform/toolkit/ui_component.h"
#include "zemra/platform/toolkit/ui_root.h"

#include <algorithm>

namespace zemra {

// Lets the list code below rewrite the private slot of an object that it moves.
struct UIObjectAccess {
    static size_t &Slot(UIObject &o) { return o._slot; }
};

namespace detail {
namespace {

struct Objects {
    std::vector<std::shared_ptr<UIObject>> live, disposed;
};

Objects &O() {
    static Objects objects;
    static const bool registered = ResetRegistry::Register("UI toolkit objects", [] {
        // Moved out first: destructors must not see a half-cleared list.
        auto live = std::move(objects.live);
        auto disposed = std::move(objects.disposed);
        objects = Objects{};
    });
    (void)registered;
    return objects;
}

} // namespace

void AdoptUIObject(std::unique_ptr<UIObject> object, size_t &slot) {
    auto &live = O().live;
    slot = live.size();
    live.push_back(std::move(object));
}

void BuryUIObject(size_t slot) {
    auto &o = O();
    if (slot >= o.live.size() || !o.live[slot]) return;
    o.disposed.push_back(std::move(o.live[slot]));
    // The last live object fills the gap and takes over its slot, so no other index changes. With
    // 5 objects, burying slot 1 moves the object at 4 to 1 and leaves 4.
    if (slot + 1 != o.live.size()) {
        o.live[slot] = std::move(o.live.back());
        UIObjectAccess::Slot(*o.live[slot]) = slot;
    }
    o.live.pop_back();
}

void FreeDisposedUIObjects() {
    // Taken out first, so an object that a destructor buries meanwhile lands in the emptied list
    // and waits for the next call.
    auto disposed = std::move(O().disposed);
    O().disposed.clear();
}

size_t LiveUIObjectCount() { return O().live.size(); }

} // namespace detail

UIObject *UIObject::Adopt(std::unique_ptr<UIObject> object) {
    if (!object) throw ZemraException("UIObject::Adopt: null object");
    UIObject *raw = object.get();
    detail::AdoptUIObject(std::move(object), raw->_slot);
    return raw;
}

UIObject::UIObject() : _life(std::make_shared<bool>(true)) {}

UIObject::~UIObject() { *_life = false; }

// Looks at this object alone; a hidden ancestor does not count here. A gate without pages, or
// whose controller is gone, hides nothing.
bool UIObject::IsShown() const {
    if (!_visible) return false;
    if (_gatePages.empty()) return true;
    auto gate = _gate.lock();
    if (!gate) return true;
    return std::find(_gatePages.begin(), _gatePages.end(), gate->SelectedIndex()) != _gatePages.end();
}

void UIObject::SetPageGate(UIController *controller, std::vector<int> pages) {
    if (!controller) {
        _gate.reset();
        _gatePages.clear();
        return;
    }
    _gate = controller->weak_from_this();
    _gatePages = std::move(pages);
}

void UIObject::SetAlpha(float alpha) { _alpha = std::clamp(alpha, 0.0f, 1.0f); }

void UIObject::SetXY(float x, float y) {
    _x = x;
    _y = y;
}

void UIObject::SetTopLeft(float x, float y) {
    // The stored position is the pivot's point in this mode: with pivot 0.5 and width 100, a left
    // edge of 10 is stored as x 60.
    if (_pivotAsAnchor) {
        x += _pivot.x * _width;
        y += _pivot.y * _height;
    }
    SetXY(x, y);
}

void UIObject::SetSize(float width, float height, bool ignorePivot) {
    width = std::max(width, 0.0f);
    height = std::max(height, 0.0f);
    // Moves the corner so that the pivot's point stays put: with pivot 0.5, growing from 100 to
    // 140 lowers x by 20. With the pivot as anchor, x and y already are that point and need no
    // change.
    if (!ignorePivot && !_pivotAsAnchor) {
        _x -= _pivot.x * (width - _width);
        _y -= _pivot.y * (height - _height);
    }
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    OnSizeChanged();
}

// Leaves x and y untouched, so a change of an anchoring pivot shifts the rectangle that LocalRect
// reports.
void UIObject::SetPivot(float x, float y, bool asAnchor) {
    _pivot = {x, y};
    _pivotAsAnchor = asAnchor;
}

Rect UIObject::LocalRect() const {
    float x = _x, y = _y;
    if (_pivotAsAnchor) {
        x -= _pivot.x * _width;
        y -= _pivot.y * _height;
    }
    return {x, y, _width, _height};
}

Rect UIObject::GlobalRect() const {
    Rect r = LocalRect();
    for (const UIObject *p = _parent; p; p = p->_parent) {
        Rect pr = p->LocalRect();
        r.x += pr.x;
        r.y += pr.y;
    }
    return r;
}

std::string UIObject::Path() const {
    std::vector<const UIObject *> chain;
    for (const UIObject *o = this; o && o != UIRoot::Inst(); o = o->_parent) chain.push_back(o);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->_name;
    }
    return path;
}

void UIObject::Dispose() {
    if (_disposed) return;
    // Both flags change before any listener runs, so a nested Dispose returns at once and a click
    // in progress sees that the object is gone.
    _disposed = true;
    *_life = false;
    if (_parent) _parent->Detach(this);
    _clickListeners.clear();
    // The loop runs over a moved-out list, so a listener that removes another cannot disturb it.
    // One that throws is logged and the rest still run.
    auto listeners = std::move(_disposeListeners);
    _disposeListeners.clear();
    for (auto &listener : listeners) {
        try {
            listener();
        } catch (...) {
            LogConsole::Exception(std::current_exception(), "dispose listener of " + _name);
        }
    }
    detail::BuryUIObject(_slot);
}

void UIObject::AddDisposeListener(Delegate<void()> listener) {
    if (!_disposed && listener) _disposeListeners.push_back(std::move(listener));
}

void UIObject::RemoveDisposeListener(const Delegate<void()> &listener) {
    auto it = std::find(_disposeListeners.begin(), _disposeListeners.end(), listener);
    if (it != _disposeListeners.end()) _disposeListeners.erase(it);
}

void UIObject::AddClickListener(Delegate<void()> listener) {
    if (!_disposed && listener) _clickListeners.push_back(std::move(listener));
}

void UIObject::RemoveClickListener(const Delegate<void()> &listener) {
    auto it = std::find(_clickListeners.begin(), _clickListeners.end(), listener);
    if (it != _clickListeners.end()) _clickListeners.erase(it);
}

void UIObject::Click() {
    if (_disposed) return;
    // Each callback may dispose anything: memory stays valid until the next frame, so only the
    // life flags are checked.
    auto life = _life;
    OnClick();
    // The clicked object and the current one must both be alive to go on. If an ancestor's
    // listener disposes the clicked object, that ancestor's remaining listeners still run, but its
    // parent's do not.
    for (UIObject *o = this; o && *o->_life && *life; o = o->_parent) {
        // A copy, because a listener may add or remove listeners; such changes take effect from
        // the next click.
        auto listeners = o->_clickListeners;
        auto own = o->_life;
        for (auto &listener : listeners) {
            if (!*own) break;
            listener();
        }
        if (!*own) break;
    }
}

} // namespace zemra
