// UIRenderer: draws a toolkit tree to a PNG with cairo and pango, so a person can see a screen on a
// machine without a display (tests, docs/screens/, the launcher's screenshots). It draws what a
// player sees; the rules are above the class. Main thread only; a bad size throws ZemraException.
#pragma once

#include "zemra/platform/engine/math.h"

#include <memory>
#include <string>

namespace zemra {

class UIObject;

// A drawn image (premultiplied ARGB held by cairo).
class UIRenderedImage {
public:
    UIRenderedImage(UIRenderedImage &&) noexcept;
    UIRenderedImage &operator=(UIRenderedImage &&) noexcept;
    ~UIRenderedImage();

    int Width() const;
    int Height() const;
    // The straight (not premultiplied) colour of one pixel; throws out of range.
    Color32 Pixel(int x, int y) const;
    std::string EncodePng() const;
    // Writes the PNG to a temporary file beside `path`, then renames it into place.
    void SavePng(const std::string &path) const;

private:
    friend class UIRenderer;
    explicit UIRenderedImage(void *surface) : _surface(surface) {}
    void *_surface;
};

// Shown objects only, children in drawing order (sorting order, then child order), alpha
// multiplied down the tree: component and button faces, graphs, images and loader textures
// stretched to their size, progress bars, and texts wrapped at their width with their alignment, in
// the font the font registry resolves (dynamic fonts' bytes are loaded into the renderer's own set).
class UIRenderer {
public:
    // The root's tree at the screen's size in pixels over `background`.
    static UIRenderedImage RenderScreen(Color background = Color::Black());
    // `top` and its subtree (drawn at its place in the root) into width x height pixels, `scale`
    // pixels per root unit. Throws ZemraException "UIRenderer: the image size must be positive (W x H)".
    static UIRenderedImage Render(const UIObject &top, int width, int height, float scale,
                                  Color background = Color::Black());

    // Lets go of the font and glyph caches of fontconfig, pango and cairo (done at exit).
    static void ReleaseCaches();
};

} // namespace zemra
