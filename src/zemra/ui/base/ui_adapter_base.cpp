/*
 * Fits the design area to the screen and publishes the result in UIConstants. Apply either adapts
 * at once or registers a callback that runs Adapt on each resize report; the listener is added
 * once, so a later Apply adapts directly. Adapt passes the sizes to CalculateAdapterInfo, hands
 * the info to OnAdapter, then derives the rectangles from it.
 */
#include "zemra/ui/base/ui_adapter_base.h"

#include "zemra/base/format.h"
#include "zemra/core/logger.h"
#include "zemra/ui/base/window_manager.h"

#include <utility>

namespace zemra {

AdapterInfo UIAdapterBase::CalculateAdapterInfo(float designWidth, float designHeight, float screenWidth,
                                                float screenHeight) {
    AdapterInfo info;
    // The negated test also rejects NaN, which a plain <= 0 check would let through.
    if (!(screenWidth > 0 && screenHeight > 0)) return info;
    info.Landscape = screenWidth > screenHeight;
    float dw = designWidth, dh = designHeight;
    // A 1920x1080 design on a 1080x2400 screen is turned to 1080x1920; a square screen counts as
    // portrait.
    if ((dw > dh) != info.Landscape) std::swap(dw, dh);
    info.DesignSize = {dw, dh};
    const float sr = screenWidth / screenHeight, dr = dw / dh;
    info.ScreenRatio = sr;
    info.DesignRatio = dr;
    if (info.Landscape) {
        // For a 1920x1080 design, a 1024x768 screen keeps the width and gives a 1920x1440 canvas,
        // while 2400x1080 keeps the height and gives 2400x1080.
        if (sr + UIConstants::Epsilon < dr) {
            info.Resolution = ResolutionPolicy::FixedWidth;
            info.CanvasSize = {dw, dw / sr};
        } else {
            info.Resolution = ResolutionPolicy::FixedHeight;
            info.CanvasSize = {dw * (sr / dr), dh};
        }
    } else if (sr > dr + UIConstants::Epsilon) {
        info.Resolution = ResolutionPolicy::FixedHeight;
        info.CanvasSize = {sr * dh, dh};
    } else {
        info.Resolution = ResolutionPolicy::FixedWidth;
        info.CanvasSize = {dw, dh * (dr / sr)};
    }
    return info;
}

void UIAdapterBase::Apply() {
    if (ReAdaptWhenScreenResize && !_isAddResizeListener) {
        // The toolkit reports once after the first listener is added, so this is the first
        // adaptation too; adapting here as well would do the work twice at start.
        _isAddResizeListener = true;
        // The callback holds a bare this, so the adapter must outlive the registration. Adapt
        // comes first so the new UIConstants are in place before the windows are re-fitted.
        RegisterResizeCallback([this] {
            Adapt();
            WindowManager::ScreenResize();
        });
        return;
    }
    Adapt();
}

void UIAdapterBase::Adapt() {
    const UIVec2 screen = GetScreenSize(), design = GetDesignSize();
    if (!(screen.x > 0 && screen.y > 0) || !(design.x > 0 && design.y > 0)) {
        // A zero-sized screen (a window being created or minimised) would divide by zero and
        // fill every rectangle with NaN; the last good adaptation stays.
        Logger::Warn("UI Screen Size: width: " + FormatFixed(screen.x, 2) + ", height: " + FormatFixed(screen.y, 2) +
                     ", design: " + design.ToString() + ": not adapted");
        return;
    }
    const AdapterInfo info = CalculateAdapterInfo(design.x, design.y, screen.x, screen.y);
    // Runs before UIConstants is written, so an override that reads it there still sees the
    // previous adaptation.
    OnAdapter(info);

    const float cw = info.CanvasSize.x, ch = info.CanvasSize.y, dw = info.DesignSize.x, dh = info.DesignSize.y;
    const float sr = info.ScreenRatio, dr = info.DesignRatio, s = UIConstants::SafeAreaSize;
    UIRect rect;
    if (info.Landscape) {
        // On a 1920x1440 canvas the 1080-high design band starts at y = 180. The safe-area inset
        // is taken from both ends only if at least the design width remains between them.
        if (sr < dr)
            rect = FullIfWideScreen ? UIRect{0, 0, cw, ch} : UIRect{0, (ch - dh) / 2, cw, dh};
        else if (cw >= dw + 2 * s && sr > UIConstants::DeviceRatio)
            rect = {s, 0, cw - 2 * s, dh};
        else
            rect = {0, 0, cw, dh};
    } else {
        // The same choice with the axes exchanged; the device ratio is inverted because ratios
        // here are width over height.
        if (sr > dr)
            rect = FullIfWideScreen ? UIRect{0, 0, cw, ch} : UIRect{(cw - dw) / 2, 0, dw, ch};
        else if (ch >= dh + 2 * s && sr < 1 / UIConstants::DeviceRatio)
            rect = {0, s, dw, ch - 2 * s};
        else
            rect = {0, 0, dw, ch};
    }

    // The screen size stays in the toolkit's screen units, while the rectangles below are in
    // canvas units.
    UIConstants::ScreenWidth = screen.x;
    UIConstants::ScreenHeight = screen.y;
    UIConstants::AdapterRect = rect;
    UIConstants::Offset = {rect.x, rect.y};
    UIConstants::FullScreenRect = {0, 0, cw, ch};
    UIConstants::Center = {cw / 2, ch / 2};

    Logger::Log("UI Screen Size: width: " + FormatFixed(screen.x, 2) + ", height: " + FormatFixed(screen.y, 2));
    Logger::Log("UI AdapterRect: " + UIConstants::AdapterRect.ToString());
    Logger::Log("UI FullScreenRect: " + UIConstants::FullScreenRect.ToString());
    Logger::Log("UI Center: " + UIConstants::Center.ToString());
    Logger::Log("UI Offset: " + UIConstants::Offset.ToString());
}

} // namespace zemra
