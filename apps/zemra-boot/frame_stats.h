// Frame times of a zemra-boot run, printed at the end with --frame-stats: the boot's frames (until
// the game launched), those of them in which files arrive (transfers or package copies in flight)
// and the game's, each with its median and longest, and apart from them the frame that finished
// the catalog scan (one long frame by design). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zemra {

class FrameStats {
public:
    // One frame's work in milliseconds; `game` once the game runs, `arriving` while files arrive,
    // `scan` for the frame that finished the catalog scan.
    void Add(double milliseconds, bool game, bool arriving, bool scan);
    // "frame times: boot 812 frames, median 0.41 ms, longest 30.30 ms (frame 95); files arriving
    // 700 frames, median 0.40 ms, longest 12.30 ms (frame 80); catalog scan 3.20 ms; game 120
    // frames, median 0.05 ms, longest 0.90 ms (frame 1)"
    std::string Summary() const;

private:
    struct Run {
        std::vector<double> frames;
        double longest = 0;
        int64_t longestFrame = 0; // counted from the first frame of the run
        void Add(double milliseconds, int64_t frame);
    };
    static std::string Describe(const char *what, const Run &run);

    Run _boot, _arriving, _game;
    double _scan = -1;
};

} // namespace zemra
