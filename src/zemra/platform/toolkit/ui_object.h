// UIObject: a display object of the headless UI toolkit (name, visibility, position and size in
// the parent's units, pivot, alpha, sorting order, click and dispose listeners). The toolkit owns
// every object: make one with UIObject::New<T>() or from a package; Dispose() detaches it at once
// and frees its memory at the next frame step (or the test reset), so a pointer held during the
// call that disposed it stays valid. Hold a WeakHandle across frames, or share ownership with
// SharedFrom() (the window model holds windows that way). Main thread only.
#pragma once

#include "zemra/base/delegate.h"
#include "zemra/platform/engine/math.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra {

class UIComponent;
class UIController;

// Coordinates: y grows downwards from the parent's top-left corner, in the root's logical units.
// Without "pivot as anchor" the position is the top-left corner and the pivot only says which point
// a resize keeps in place; with it the position is the pivot's point.
class UIObject : public std::enable_shared_from_this<UIObject> {
public:
    // A new object owned by the toolkit, not in any tree.
    template <typename T, typename... Args> static T *New(Args &&...args) {
        static_assert(std::is_base_of_v<UIObject, T>, "New makes toolkit objects");
        std::unique_ptr<T> object(new T(std::forward<Args>(args)...));
        T *raw = object.get();
        Adopt(std::unique_ptr<UIObject>(std::move(object)));
        return raw;
    }
    // Hands an object made elsewhere (a subclass factory) to the toolkit.
    static UIObject *Adopt(std::unique_ptr<UIObject> object);
    // A shared owner of a toolkit object: its memory then lasts until the toolkit freed it and the
    // last shared owner let go (a disposed object stays disposed).
    template <typename T> static std::shared_ptr<T> SharedFrom(T *object) {
        if (!object) return nullptr;
        return std::shared_ptr<T>(object->shared_from_this(), object);
    }

    UIObject(const UIObject &) = delete;
    UIObject &operator=(const UIObject &) = delete;
    virtual ~UIObject();

    // "text", "button", ...: the package description's kind names.
    virtual const char *Kind() const { return "object"; }

    const std::string &Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    // The name of the scene object that carries it on engines that have one (cosmetic here).
    const std::string &ObjectName() const { return _objectName; }
    void SetObjectName(std::string name) { _objectName = std::move(name); }

    // Hidden objects are not drawn and get no taps.
    bool Visible() const { return _visible; }
    void SetVisible(bool visible) { _visible = visible; }
    // Visible, and on a selected page of the controller that gates it (if any).
    bool IsShown() const;
    // Shown only while `controller` (of an ancestor) is on one of `pages`; null removes the gate.
    void SetPageGate(UIController *controller, std::vector<int> pages);
    // Whether taps reach it (and its children).
    bool Touchable() const { return _touchable; }
    void SetTouchable(bool touchable) { _touchable = touchable; }
    // For components: whether the empty area catches taps. Plain objects always catch them.
    bool Opaque() const { return _opaque; }
    void SetOpaque(bool opaque) { _opaque = opaque; }
    float Alpha() const { return _alpha; }
    void SetAlpha(float alpha);
    // Drawn above siblings of lower order; equal orders keep child order.
    int SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int order) { _sortingOrder = order; }

    float X() const { return _x; }
    float Y() const { return _y; }
    void SetXY(float x, float y);
    // Places the top-left corner at (x, y), whatever the pivot.
    void SetTopLeft(float x, float y);
    float Width() const { return _width; }
    float Height() const { return _height; }
    // With `ignorePivot` false and a pivot that is not the anchor, the pivot's point stays in place.
    void SetSize(float width, float height, bool ignorePivot = false);
    Vec2 Pivot() const { return _pivot; }
    bool PivotAsAnchor() const { return _pivotAsAnchor; }
    void SetPivot(float x, float y, bool asAnchor = false);
    // Top-left corner and size in the parent's units; the same in the root's units.
    Rect LocalRect() const;
    Rect GlobalRect() const;

    UIComponent *Parent() const { return _parent; }
    // Names from the root down ("Main/DownloadDialog/btn"); a detached object starts its own path.
    std::string Path() const;

    // Detaches the object, disposes what it holds, runs the dispose listeners once; later calls do
    // nothing. Subclasses that override it call the base.
    virtual void Dispose();
    bool IsDisposed() const { return _disposed; }
    bool IsAlive() const { return !_disposed; }
    std::shared_ptr<const bool> LifeToken() const { return _life; }
    void AddDisposeListener(Delegate<void()> listener);
    void RemoveDisposeListener(const Delegate<void()> &listener);

    // Listeners run in the order added on each click or tap, then the parent's (clicks bubble).
    void AddClickListener(Delegate<void()> listener);
    void RemoveClickListener(const Delegate<void()> &listener);
    void ClearClickListeners() { _clickListeners.clear(); }
    bool HasClickListeners() const { return !_clickListeners.empty(); }
    // Runs this object's click reaction and bubbles to its ancestors; stops when one is disposed.
    void Click();

protected:
    UIObject();
    // What a click does to the object itself before the listeners run (a button's action).
    virtual void OnClick() {}
    virtual void OnSizeChanged() {}

private:
    friend class UIComponent;
    friend struct UIObjectAccess;

    std::string _name, _objectName;
    float _x = 0, _y = 0, _width = 0, _height = 0, _alpha = 1;
    Vec2 _pivot;
    bool _pivotAsAnchor = false, _visible = true, _touchable = true, _opaque = true, _disposed = false;
    int _sortingOrder = 0;
    UIComponent *_parent = nullptr;
    std::weak_ptr<UIController> _gate;
    std::vector<int> _gatePages;
    std::shared_ptr<bool> _life;
    std::vector<Delegate<void()>> _clickListeners, _disposeListeners;
    size_t _slot = 0; // in the toolkit's object list
};

} // namespace zemra
