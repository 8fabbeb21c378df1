// UIGraph: a display object that draws a rectangle: a fill colour and an optional outline. Windows
// use it for full-screen backgrounds that catch clicks. Main thread only.
#pragma once

#include "zemra/platform/toolkit/ui_object.h"

namespace zemra {

class UIGraph : public UIObject {
public:
    const char *Kind() const override { return "graph"; }

    // The fill colour.
    Color GetColor() const { return _fill; }
    void SetColor(Color color) { _fill = color; }
    float LineSize() const { return _lineSize; }
    Color LineColor() const { return _lineColor; }
    // Sets the size (pivot ignored) and the shape; a line size of 0 draws no outline.
    void DrawRect(float width, float height, float lineSize, Color lineColor, Color fillColor);
    // Whether a shape was set (a graph without one draws nothing).
    bool HasShape() const { return _shape; }
    void SetShape(bool shape) { _shape = shape; }

private:
    friend class UIObject;
    UIGraph() = default;
    Color _fill{1, 1, 1, 1}, _lineColor{0, 0, 0, 1};
    float _lineSize = 0;
    bool _shape = false;
};

} // namespace zemra
