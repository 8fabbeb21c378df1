#include "zemra/platform/catalog/detail/crc32.h"

#include <zlib.h>

#include <limits>

namespace zemra::detail {

uint32_t Crc32(const void *data, size_t size, uint32_t previous) {
    // zlib's CRC-32 is the same IEEE polynomial, several times faster than a byte table.
    const auto *p = static_cast<const Bytef *>(data);
    uLong crc = previous;
    while (size > 0) {
        uInt chunk =
            size > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : static_cast<uInt>(size);
        crc = crc32(crc, p, chunk);
        p += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

} // namespace zemra::detail
