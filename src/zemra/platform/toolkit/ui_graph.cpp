/*
 * Records a rectangle's size, line and fill in one call; a negative line size becomes 0.
 */
#include "zemra/platform/toolkit/ui_graph.h"

namespace zemra {

void UIGraph::DrawRect(float width, float height, float lineSize, Color lineColor, Color fillColor) {
    SetSize(width, height, true);
    _lineSize = lineSize > 0 ? lineSize : 0;
    _lineColor = lineColor;
    _fill = fillColor;
    _shape = true;
}

} // namespace zemra
