// CRC-32 (IEEE 802.3, the polynomial of zip and PNG; computed by zlib) for the per-asset checksums
// of bundle files.
// Incremental: feed the previous value back in to continue a running checksum. Pure function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zemra::detail {

uint32_t Crc32(const void *data, size_t size, uint32_t previous = 0);
inline uint32_t Crc32(std::string_view bytes, uint32_t previous = 0) {
    return Crc32(bytes.data(), bytes.size(), previous);
}

} // namespace zemra::detail
