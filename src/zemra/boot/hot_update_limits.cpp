/*
 * Gives the hot-update limits their values at static initialization and hands the same function to
 * the reset registry, so a reset brings back identical numbers.
 */
#include "zemra/boot/hot_update_limits.h"

#include "zemra/base/reset_registry.h"

namespace zemra {

int64_t HotUpdateLimits::MaxTextBytes;
int64_t HotUpdateLimits::MaxListBytes;
int64_t HotUpdateLimits::MaxFileBytes;
int64_t HotUpdateLimits::FreeSpaceReserve;
int64_t HotUpdateLimits::StallBytes;
int HotUpdateLimits::StallSeconds;

namespace {

void Defaults() {
    HotUpdateLimits::MaxTextBytes = int64_t{64} << 10;
    HotUpdateLimits::MaxListBytes = int64_t{32} << 20;
    // 2 << 30 is 2147483648, one above the largest 32-bit int, so the operand is widened before
    // the shift.
    HotUpdateLimits::MaxFileBytes = int64_t{2} << 30;
    HotUpdateLimits::FreeSpaceReserve = int64_t{64} << 20;
    HotUpdateLimits::StallBytes = 1024;
    HotUpdateLimits::StallSeconds = 30;
}

const bool registered = (Defaults(), ResetRegistry::Register("HotUpdateLimits", Defaults));

} // namespace

} // namespace zemra
