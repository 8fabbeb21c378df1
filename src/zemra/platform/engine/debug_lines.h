// The debug-line list that debug drawing feeds: each segment with its colour, how long it should
// stay on screen, and the scaled game time it was added at. Nothing renders it yet; tests read it,
// and a renderer can later. Expired lines are dropped by Prune (the frame loop calls it).
#pragma once

#include "zemra/platform/engine/math.h"

#include <vector>

namespace zemra {

struct DebugLine {
    Vec3 start, end;
    Color color;
    float duration = 0; // seconds; 0 = one frame
    float addedAt = 0;  // scaled game time when drawn
};

class DebugLines {
public:
    static void Draw(Vec3 start, Vec3 end, Color color, float duration);
    static const std::vector<DebugLine> &Lines();
    static void Clear();
    // Drops lines whose duration has passed by the given scaled time (one-frame lines go at the next frame).
    static void Prune(float now);
};

} // namespace zemra
