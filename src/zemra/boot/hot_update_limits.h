// What the first hot-update stage accepts from a CDN, as settings (tests make them small): the
// size of the small texts, of the update list and of one listed file without a "size", the free
// space kept in the data folder, and the minimum rate of every transfer. Main thread only; reset
// between tests.
#pragma once

#include <cstdint>

namespace zemra {

struct HotUpdateLimits {
    static int64_t MaxTextBytes;     // ver.config, debugVer.config, debugList.config, the list's signature: 64 KB
    static int64_t MaxListBytes;     // updateList.json: 32 MB
    static int64_t MaxFileBytes;     // a listed file that gives no "size": 2 GB
    static int64_t FreeSpaceReserve; // bytes a download must leave free in the data folder: 64 MB
    // A transfer that brings fewer than StallBytes in StallSeconds fails (StallSeconds 0: no check).
    static int64_t StallBytes; // 1 KB
    static int StallSeconds;   // 30
};

} // namespace zemra
