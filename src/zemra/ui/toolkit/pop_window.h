// A window with a full-screen background node behind it that catches taps outside the window
// (OnEmptyAreaClick): a drawn graph of BgColor at BgAlpha, or an invisible plain node with
// dontCreateBg. The background stays in the layer, hidden, while the window is out of it, and is
// disposed with the window. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_graph.h"
#include "zemra/ui/toolkit/window_base.h"

namespace zemra {

class PopWindow : public WindowBase {
public:
    static float DefaultBgAlpha;

    Color BgColor{13 / 255.0f, 10 / 255.0f, 10 / 255.0f, 0.6f};
    float BgAlpha = 0;
    // An invisible plain node instead of a drawn background.
    bool dontCreateBg = false;
    // Keep the background hidden while the window shows (it still exists and is placed).
    bool bhideBgNode = false;

    UIObject *BgNode() const { return _bgNode; }

    void Init() override;
    void AdaptWindow() override;
    void SetWindowAdapt() override;
    void SetDepth(int32_t depth) override;
    void Show(const std::any &userdata) override;
    void ShowFromHide() override;
    void Hide() override;
    void Close(const std::any &userdata) override;
    void Dispose() override;
    using WindowBase::SomethimgFunc;
    virtual void SomethimgFunc() {}

protected:
    friend class UIObject;
    PopWindow() = default;

    virtual UIGraph *CreateBgNode();
    virtual UIObject *CreateEmptyNode();
    virtual void OnEmptyAreaClick() {}
    void OnSetParent(UIComponent *parent) override;

    UIObject *_bgNode = nullptr;
    UIGraph *_bgGraph = nullptr;
    UIObject *_emptyNode = nullptr;
};

} // namespace zemra
