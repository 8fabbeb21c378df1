// The bundle file format: a 24-byte header (magic, version, entry count, index size and checksum),
// an index of entries (name, asset kind, offset, length, CRC-32), then the payloads. The layout is
// documented in docs/formats.md; BundleWriter produces it and BundleReader checks it. All integers
// are little-endian.
#pragma once

#include "zemra/platform/catalog/detail/crc32.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zemra::bundle_format {

inline constexpr char kMagic[4] = {'Z', 'B', 'D', 'L'};
inline constexpr uint16_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 24;
// Limits that keep a hostile index from asking for huge allocations.
inline constexpr uint32_t kMaxNameLength = 1024;
inline constexpr uint32_t kMaxKindLength = 64;
inline constexpr uint32_t kMaxIndexSize = 64u << 20;
// name length (2) + kind length (2) + offset (8) + length (8) + crc (4), without the texts.
inline constexpr uint32_t kFixedEntrySize = 24;

// The checksum of the index and of each payload (CRC-32).
inline uint32_t Checksum(std::string_view bytes) { return detail::Crc32(bytes); }

} // namespace zemra::bundle_format

namespace zemra {

// One asset of a bundle as the index describes it.
struct BundleEntry {
    std::string name;    // unique inside the bundle, e.g. "Main_fui.bytes"
    std::string kind;    // asset kind name, e.g. "TextAsset"
    uint64_t offset = 0; // from the start of the file
    uint64_t length = 0;
    uint32_t crc32 = 0;
};

} // namespace zemra
