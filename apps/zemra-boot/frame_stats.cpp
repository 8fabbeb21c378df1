/*
 * Sorts each frame's time into the runs that Summary prints: game frames go to their own run, boot
 * frames to the boot run and, while files arrive, to a second run under the same number. The scan
 * frame goes to none of them.
 */
#include "frame_stats.h"

#include <fmt/format.h>

#include <algorithm>

namespace zemra {

void FrameStats::Run::Add(double milliseconds, int64_t frame) {
    frames.push_back(milliseconds);
    if (milliseconds > longest) {
        longest = milliseconds;
        longestFrame = frame;
    }
}

void FrameStats::Add(double milliseconds, bool game, bool arriving, bool scan) {
    if (game) return _game.Add(milliseconds, static_cast<int64_t>(_game.frames.size()) + 1);
    // Counts the scan frame although it is not stored: if the scan was frame 95 after 94 boot
    // frames, the next one is 94 + 2 = 96.
    const int64_t frame = static_cast<int64_t>(_boot.frames.size()) + (_scan < 0 ? 1 : 2);
    if (scan) {
        _scan = milliseconds; // reported apart, not as a boot frame
        return;
    }
    _boot.Add(milliseconds, frame);
    if (arriving) _arriving.Add(milliseconds, frame);
}

std::string FrameStats::Describe(const char *what, const Run &run) {
    if (run.frames.empty()) return fmt::format("{} 0 frames", what);
    std::vector<double> sorted = run.frames;
    auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    // Works on a copy, so the run keeps its order; of 4 frames it picks the third smallest.
    std::nth_element(sorted.begin(), middle, sorted.end());
    return fmt::format("{} {} frames, median {:.2f} ms, longest {:.2f} ms (frame {})", what, run.frames.size(), *middle,
                       run.longest, run.longestFrame);
}

std::string FrameStats::Summary() const {
    std::string scan = _scan < 0 ? "catalog scan none" : fmt::format("catalog scan {:.2f} ms", _scan);
    return "frame times: " + Describe("boot", _boot) + "; " + Describe("files arriving", _arriving) + "; " + scan +
           "; " + Describe("game", _game);
}

} // namespace zemra
