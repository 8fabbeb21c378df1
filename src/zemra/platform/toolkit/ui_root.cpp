/*
 * Keeps the single root component and derives its scale and logical size from the screen and the
 * stored design settings. Changing the settings stores them and then runs ApplyScreen, which
 * computes both values afresh, so repeated calls do not build on an earlier scale.
 */
#include "zemra/platform/toolkit/ui_root.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"

#include <algorithm>

namespace zemra {
namespace {

UIRoot *&Instance() {
    static UIRoot *root = nullptr;
    // The object list's reset frees the root itself.
    static const bool registered = ResetRegistry::Register("UIRoot", [] { root = nullptr; });
    (void)registered;
    return root;
}

} // namespace

UIRoot::UIRoot() {
    SetName("UIRoot");
    SetOpaque(false);
}

UIRoot *UIRoot::Inst() {
    UIRoot *&root = Instance();
    if (!root) {
        root = UIObject::New<UIRoot>();
        root->ApplyScreen();
    }
    return root;
}

void UIRoot::SetContentScaleFactor(int designWidth, int designHeight, UIMatchMode mode) {
    _designWidth = designWidth;
    _designHeight = designHeight;
    _mode = mode;
    // Lets a new bad design size be logged once more, while repeated ApplyScreen calls stay quiet.
    _warned = false;
    ApplyScreen();
}

void UIRoot::ApplyScreen() {
    const float sw = static_cast<float>(Screen::Width()), sh = static_cast<float>(Screen::Height());
    float scale = 1;
    if (_designWidth > 0 && _designHeight > 0) {
        float dw = static_cast<float>(_designWidth), dh = static_cast<float>(_designHeight);
        switch (_mode) {
        case UIMatchMode::MatchWidth:
            scale = sw / dw;
            break;
        case UIMatchMode::MatchHeight:
            scale = sh / dh;
            break;
        case UIMatchMode::MatchWidthOrHeight:
            // The design is turned to the screen's orientation first.
            if ((sw > sh) != (dw > dh)) std::swap(dw, dh);
            // A 720 x 1280 design on a 2400 x 1080 screen is turned to 1280 x 720; min(1.875, 1.5)
            // gives 1.5 and a root of 1600 x 720, so the whole design fits.
            scale = std::min(sw / dw, sh / dh);
            break;
        }
    } else if ((_designWidth != 0 || _designHeight != 0) && !_warned) {
        _warned = true;
        LogConsole::Warning("UIRoot: design size " + std::to_string(_designWidth) + " x " +
                            std::to_string(_designHeight) + " is not positive; the content is not scaled");
    }
    // The negated test also catches NaN. A zero screen side can give scale 0, which would be the
    // divisor below.
    if (!(scale > 0)) scale = 1;
    _scale = scale;
    SetSize(sw / scale, sh / scale, true);
}

void UIRoot::Dispose() {
    while (NumChildren() > 0) GetChildAt(NumChildren() - 1)->Dispose();
}

} // namespace zemra
