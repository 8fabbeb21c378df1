/*
 * Collects line segments in one shared list, each stamped with the current scaled time so that
 * Prune can expire it.
 */
#include "zemra/platform/engine/debug_lines.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/time.h"

#include <algorithm>

namespace zemra {
namespace {

std::vector<DebugLine> &TheLines() {
    static std::vector<DebugLine> lines;
    // Being static, this adds the reset hook just once, on first use of the list.
    static const bool registered = ResetRegistry::Register("DebugLines", [] { lines.clear(); });
    (void)registered;
    return lines;
}

} // namespace

void DebugLines::Draw(Vec3 start, Vec3 end, Color color, float duration) {
    TheLines().push_back({start, end, color, duration, Time::ScaledTime()});
}

const std::vector<DebugLine> &DebugLines::Lines() { return TheLines(); }

void DebugLines::Clear() { TheLines().clear(); }

void DebugLines::Prune(float now) {
    auto &lines = TheLines();
    // With duration 0, a line added at 2.0 survives Prune(2.0) and goes at any later time.
    lines.erase(
        std::remove_if(lines.begin(), lines.end(), [now](const DebugLine &l) { return now > l.addedAt + l.duration; }),
        lines.end());
}

} // namespace zemra
