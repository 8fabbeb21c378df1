/*
 * Carries a window through its life by changing the component first and calling the matching hook
 * afterwards, so OnShow finds the window visible and OnHide finds it hidden. Init may run many
 * times: the one-time setup is guarded by _isInit, while the stack position and InitEvents are
 * renewed on each call.
 */
#include "zemra/ui/toolkit/window_base.h"

#include "zemra/ui/base/ui_constants.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/ui/toolkit/ui_class_helper.h"

namespace zemra {

void WindowBase::AddEvent(int32_t eventType, const EventAction &action) {
    WindowManager::AddEvent(this, eventType, action, false);
}

void WindowBase::Init() {
    _stackPos = -1;
    if (!_isInit) {
        _isInit = true;
        SetObjectName(Name());
        SetOpaque(false);
        SetPivot(0.5f, 0.5f, true);
        // Fields are bound by the window's name, so the name must be set before, and OnInit can
        // already use them.
        UIClassHelper::InitProperties(Name(), this);
        OnInit();
    }
    InitEvents();
}

void WindowBase::SetParent(UIComponent *parentComponent) {
    AdaptWindow();
    parentComponent->AddChild(this);
    OnSetParent(parentComponent);
}

void WindowBase::AdaptWindow() {
    SetXY(UIConstants::Center.x, UIConstants::Center.y);
    // An adapter type other than these two keeps its own size and is only positioned.
    if (AdapterType() == WindowAdapterType::FullScreen)
        SetSize(UIConstants::FullScreenRect.width, UIConstants::FullScreenRect.height, true);
    else if (AdapterType() == WindowAdapterType::Bang)
        SetSize(UIConstants::AdapterRect.width, UIConstants::AdapterRect.height, true);
    OnAdapted();
}

void WindowBase::Show(const std::any &userdata) {
    SetVisible(true);
    OnShow(userdata);
}

void WindowBase::ShowFromHide() {
    SetVisible(true);
    OnShowFromHide();
}

void WindowBase::Hide() {
    SetVisible(false);
    OnHide();
}

void WindowBase::Close(const std::any &userdata) {
    SetVisible(false);
    OnClose(userdata);
}

void WindowBase::SetDepth(int32_t depth) {
    if (auto *parent = Parent()) parent->SetChildIndex(this, depth);
}

void WindowBase::Recycle() {
    _hideByWindow.reset();
    _stackPos = -1;
    OnRecycle();
}

} // namespace zemra
