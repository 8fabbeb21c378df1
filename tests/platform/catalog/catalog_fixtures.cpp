/*
 * Edits bundle bytes in place, so that a test can alter the index and still present a matching
 * checksum.
 */
#include "catalog_fixtures.h"

#include "zemra/platform/catalog/bundle_format.h"
#include "zemra/platform/catalog/detail/crc32.h"

#include <cstring>
#include <stdexcept>
#include <vector>

namespace zemra::test {

// Lowest byte first: value 0x0102 with width 2 stores 02, then 01.
void PutLe(std::string &bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void FixIndexChecksum(std::string &bundle) {
    uint32_t indexSize = 0;
    std::memcpy(&indexSize, bundle.data() + 12, 4);
    std::string_view index(bundle.data() + bundle_format::kHeaderSize, indexSize);
    PutLe(bundle, 16, detail::Crc32(index), 4);
}

} // namespace zemra::test
