/*
 * Keeps a screen-sized background node in step with its window. Init creates the node, OnSetParent
 * puts it into the window's parent, and the show, hide and close methods switch its visibility
 * along with the window's. _bgNode is set for either kind of background; _bgGraph is set only for
 * the drawn one, and the colour and alpha steps depend on it.
 */
#include "zemra/ui/toolkit/pop_window.h"

#include "zemra/ui/base/ui_constants.h"

namespace zemra {

float PopWindow::DefaultBgAlpha = 0.6f;

namespace {
template <typename T> T *MakeBackground(PopWindow *window, void (*click)(PopWindow *)) {
    T *node = UIObject::New<T>();
    node->SetPivot(0.5f, 0.5f, true);
    // The node lives no longer than the window (disposed first in Dispose).
    node->AddClickListener([window, click] { click(window); });
    return node;
}
} // namespace

void PopWindow::Init() {
    WindowBase::Init();
    // A repeated Init keeps the existing node, so dontCreateBg counts only when a node is created.
    if (_bgNode) return;
    if (dontCreateBg)
        _bgNode = _emptyNode = CreateEmptyNode();
    else
        _bgNode = _bgGraph = CreateBgNode();
}

UIGraph *PopWindow::CreateBgNode() {
    return MakeBackground<UIGraph>(this, [](PopWindow *w) { w->OnEmptyAreaClick(); });
}

UIObject *PopWindow::CreateEmptyNode() {
    return MakeBackground<UIObject>(this, [](PopWindow *w) { w->OnEmptyAreaClick(); });
}

void PopWindow::OnSetParent(UIComponent *parent) {
    if (_bgNode) parent->AddChild(_bgNode);
}

void PopWindow::AdaptWindow() {
    WindowBase::AdaptWindow();
    if (!_bgNode) return;
    const auto &full = UIConstants::FullScreenRect;
    // Half the size is the right position because MakeBackground uses the centre as pivot and
    // anchor: a 1000 by 600 rectangle puts the node at 500, 300.
    _bgNode->SetXY(full.width * 0.5f, full.height * 0.5f);
    _bgNode->SetSize(full.width, full.height);
    if (_bgGraph) {
        _bgGraph->SetColor(BgColor);
        _bgGraph->DrawRect(_bgGraph->Width(), _bgGraph->Height(), 0, BgColor, BgColor);
        _bgGraph->SetAlpha(BgAlpha);
    }
}

void PopWindow::SetWindowAdapt() {
    if (!_bgGraph) return;
    _bgGraph->SetVisible(BgAlpha != 0);
    _bgGraph->SetAlpha(BgAlpha);
}

void PopWindow::SetDepth(int32_t depth) {
    if (_bgNode && _bgNode->Parent()) _bgNode->Parent()->SetChildIndex(_bgNode, depth);
    WindowBase::SetDepth(depth);
}

void PopWindow::Show(const std::any &userdata) {
    if (_bgNode) _bgNode->SetVisible(!bhideBgNode);
    SetVisible(true);
    OnShow(userdata);
}

void PopWindow::ShowFromHide() {
    SetVisible(true);
    OnShowFromHide();
    // Read after OnShowFromHide, so a change that hook makes to bhideBgNode already counts; Show
    // reads the flag before OnShow.
    if (_bgNode) _bgNode->SetVisible(!bhideBgNode);
}

void PopWindow::Hide() {
    if (_bgNode) _bgNode->SetVisible(false);
    SetVisible(false);
    OnHide();
}

void PopWindow::Close(const std::any &userdata) {
    if (_bgNode) _bgNode->SetVisible(false);
    SetVisible(false);
    OnClose(userdata);
}

void PopWindow::Dispose() {
    if (_bgNode) {
        _bgNode->Dispose();
        // These pointers refer to the node just disposed, so they are cleared together before the
        // base class is disposed.
        _bgNode = _bgGraph = nullptr;
        _emptyNode = nullptr;
    }
    WindowBase::Dispose();
}

} // namespace zemra
