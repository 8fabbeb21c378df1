/*
 * Holds the starting values of the shared layout numbers, puts them back on a test reset, and
 * prints points and rectangles with two decimals.
 */
#include "zemra/ui/base/ui_constants.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"

namespace zemra {

float UIConstants::SafeAreaSize = 60;
float UIConstants::DeviceRatio = 1.77f;
float UIConstants::ScreenWidth = 0;
float UIConstants::ScreenHeight = 0;
UIRect UIConstants::AdapterRect;
UIRect UIConstants::FullScreenRect;
UIVec2 UIConstants::Offset;
UIVec2 UIConstants::Center;

namespace {
const bool registered = ResetRegistry::Register("UIConstants", [] { UIConstants::Reset(); });
}

std::string UIVec2::ToString() const { return FormatFixed(x, 2) + ", " + FormatFixed(y, 2); }

std::string UIRect::ToString() const {
    return "x: " + FormatFixed(x, 2) + ", y: " + FormatFixed(y, 2) + ", width: " + FormatFixed(width, 2) +
           ", height: " + FormatFixed(height, 2);
}

void UIConstants::Reset() {
    (void)registered;
    // The same literals as in the definitions above, so a change to a default has to be made in
    // both places.
    SafeAreaSize = 60;
    DeviceRatio = 1.77f;
    ScreenWidth = ScreenHeight = 0;
    AdapterRect = FullScreenRect = UIRect{};
    Offset = Center = UIVec2{};
}

} // namespace zemra
