// The device screen as the engine reports it: size in pixels, safe area, dots per inch and
// orientation, all set by the host program or a test (defaults: 1920 x 1080 landscape, 96 dpi).
// Resize listeners hear of a change on the next Engine::Step. Main thread only; a reset restores
// the defaults and drops the listeners.
#pragma once

#include "zemra/platform/engine/math.h"

#include <functional>
#include <string>

namespace zemra {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };
std::string ToString(ScreenOrientation orientation);

// A size change is reported to the resize listeners once, in the completion phase of the next
// Engine::Step (the engine notices a new size at the start of a frame), with the size at that
// moment; several changes within one frame give one report, and a change undone before the frame
// gives none. The safe area and the orientation follow the size until they are set explicitly.
class Screen {
public:
    static int Width();
    static int Height();
    // Both must be positive: anything else throws ZemraException "Screen size must be positive".
    static void SetSize(int width, int height);

    static float Dpi();
    static void SetDpi(float dpi);

    // The part of the screen not covered by notches and rounded corners, in pixels from the
    // bottom-left corner. The whole screen until set.
    static Rect SafeArea();
    static void SetSafeArea(Rect area);

    // LandscapeLeft when wider than high, else Portrait, until set.
    static ScreenOrientation Orientation();
    static void SetOrientation(ScreenOrientation orientation);

    using ResizeListener = std::function<void(int width, int height)>;
    // Returns an id for RemoveResizeListener. Listeners run in the order they were added; one
    // that throws is logged as an exception entry and the others still run.
    static int AddResizeListener(ResizeListener listener);
    static void RemoveResizeListener(int id);
    // True when the size differs from the one last reported (a report is due next frame).
    static bool ResizePending();
};

} // namespace zemra
