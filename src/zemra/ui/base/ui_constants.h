// The rectangles windows and headers place themselves by, in design units: the whole logical
// canvas, its centre, and the adapter rectangle (the canvas less the notch margins or the wide
// screen bands). UIAdapterBase::Apply() writes them; all are 0 until the first adaptation and the
// test reset puts them back to 0. Main thread only.
#pragma once

#include <string>

namespace zemra {

struct UIVec2 {
    float x = 0, y = 0;
    // "540.00, 1200.00"
    std::string ToString() const;
    bool operator==(const UIVec2 &) const = default;
};

struct UIRect {
    float x = 0, y = 0, width = 0, height = 0;
    // "x: 0.00, y: 60.00, width: 1080.00, height: 2280.00"
    std::string ToString() const;
    bool operator==(const UIRect &) const = default;
};

struct UIConstants {
    // The margin kept on each long side of a very long screen.
    static float SafeAreaSize;
    // The long-to-short side ratio above which a screen counts as very long.
    static float DeviceRatio;
    // The tolerance of the ratio comparison that picks the kept side.
    static constexpr float Epsilon = 0.01f;
    // The screen in pixels at the last adaptation.
    static float ScreenWidth;
    static float ScreenHeight;
    // Where Bang windows and headers go.
    static UIRect AdapterRect;
    // The whole canvas, x and y 0.
    static UIRect FullScreenRect;
    // The x and y of AdapterRect.
    static UIVec2 Offset;
    // The middle of the canvas.
    static UIVec2 Center;

    // Back to the values before any adaptation (the test reset does this).
    static void Reset();
};

} // namespace zemra
