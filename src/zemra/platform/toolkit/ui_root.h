// UIRoot: the one root component every screen hangs from. Its logical size is the screen size in
// pixels divided by the content scale factor, which the game sets from a design size and a match
// mode; it follows screen changes at the start of the next frame step, before the stage's resize
// listeners run. Created on first use; the test reset disposes the whole tree. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_component.h"

namespace zemra {

// The values equal the framework's resolution policies (Auto, FixedWidth, FixedHeight).
enum class UIMatchMode { MatchWidthOrHeight = 0, MatchWidth = 1, MatchHeight = 2 };

class UIRoot : public UIComponent {
public:
    static UIRoot *Inst();

    // Match width: scale = screen width / design width; match height: screen height / design
    // height; match width or height: the smaller of the two after turning the design to the
    // screen's orientation. A design size that is not positive gives scale 1 (logged once).
    void SetContentScaleFactor(int designWidth, int designHeight, UIMatchMode mode = UIMatchMode::MatchWidthOrHeight);
    // Pixels per logical unit.
    float ContentScaleFactor() const { return _scale; }
    int DesignWidth() const { return _designWidth; }
    int DesignHeight() const { return _designHeight; }
    UIMatchMode MatchMode() const { return _mode; }

    // Recomputes the scale and the size from the current screen (the toolkit's frame pump does this).
    void ApplyScreen();

    // The root stays; disposing it only disposes its children.
    void Dispose() override;

private:
    friend class UIObject;
    UIRoot();
    int _designWidth = 0, _designHeight = 0;
    UIMatchMode _mode = UIMatchMode::MatchWidthOrHeight;
    float _scale = 1;
    bool _warned = false;
};

} // namespace zemra
