/*
 * Sets a header up once, fits it to the adapter area and shows or hides it along with a window,
 * calling the matching hook after each change.
 */
#include "zemra/ui/toolkit/window_header.h"

#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/ui_class_helper.h"

namespace zemra {

void WindowHeader::Init() {
    if (!_isInit) {
        SetOpaque(false);
        _isInit = true;
        SetObjectName(Name());
        // The binding goes by name and comes before OnInit, which can then use the bound fields.
        UIClassHelper::InitProperties(Name(), this);
        OnInit();
    }
    InitEvents();
}

void WindowHeader::SetParent(UIComponent *parent) {
    SetOpaque(false);
    parent->AddChild(this);
    AdaptHeader();
}

void WindowHeader::AdaptHeader() {
    const auto &rect = UIConstants::AdapterRect;
    SetTopLeft(rect.x, rect.y);
    SetSize(rect.width, rect.height, true);
    OnAdapted();
}

void WindowHeader::Show(const std::shared_ptr<IWindow> &window, const std::any &userdata) {
    // Moves the header over its siblings on every show: with three children it takes index 2.
    // Without a parent the step is skipped.
    if (auto *parent = Parent()) SetDepth(parent->NumChildren() - 1);
    // Stored before OnShow so that the hook can already reach it through Window().
    _window = window;
    SetVisible(true);
    OnShow(window, userdata);
}

void WindowHeader::SetDepth(int32_t depth) {
    if (auto *parent = Parent()) parent->SetChildIndex(this, depth);
}

void WindowHeader::Close() {
    SetVisible(false);
    OnClose();
}

void WindowHeader::Recycle() {
    _window.reset();
    OnRecycle();
}

void WindowHeader::AddEvent(int32_t eventType, const EventAction &action) {
    WindowManager::AddEvent(this, eventType, action, false);
}

} // namespace zemra
