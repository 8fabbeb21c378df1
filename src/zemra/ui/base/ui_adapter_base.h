// Screen adaptation: from the screen size and the design size, a logical canvas that holds the
// whole design area at the screen's aspect ratio, which side the toolkit keeps (design width or
// height), and the rectangles of UIConstants. With ReAdaptWhenScreenResize the first Apply() only
// listens to the toolkit's resize reports (which include an initial one) and every report adapts
// again, then re-fits every window (WindowManager::ScreenResize). UIAdapter binds it to the toolkit.
#pragma once

#include "zemra/ui/base/ui_constants.h"

#include <cstdint>
#include <functional>

namespace zemra {

// The values equal the toolkit's screen match modes.
enum class ResolutionPolicy : int32_t { Auto = 0, FixedWidth = 1, FixedHeight = 2 };

struct AdapterInfo {
    ResolutionPolicy Resolution = ResolutionPolicy::Auto;
    // The logical canvas, in design units.
    UIVec2 CanvasSize;
    // The design size turned to the screen's orientation.
    UIVec2 DesignSize;
    float ScreenRatio = 0;
    float DesignRatio = 0;
    bool Landscape = false;
};

class UIAdapterBase {
public:
    virtual ~UIAdapterBase() = default;

    // Listen to screen-size changes and adapt again each time.
    bool ReAdaptWhenScreenResize = true;
    // Let the adapter rectangle cover the whole canvas on screens relatively wider than the design
    // instead of centring the design area between bands.
    bool FullIfWideScreen = false;

    void Apply();
    // A screen that is not positive in both sides gives an info of zeros (nothing can be fitted).
    static AdapterInfo CalculateAdapterInfo(float designWidth, float designHeight, float screenWidth, float screenHeight);

protected:
    virtual UIVec2 GetScreenSize() = 0;
    virtual UIVec2 GetDesignSize() = 0;
    virtual void RegisterResizeCallback(std::function<void()> callback) = 0;
    virtual void OnAdapter(const AdapterInfo &adapterInfo) = 0;

private:
    void Adapt();

    bool _isAddResizeListener = false;
};

} // namespace zemra
