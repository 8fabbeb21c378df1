// Bundle byte surgery for the catalog tests; content files come from support/content_tree.h.
#pragma once

#include "support/content_tree.h"
#include <cstdint>

#include <string>

namespace zemra::test {

// Rewrites the index checksum of bundle bytes after a test edited the index.
void FixIndexChecksum(std::string &bundle);
// Little-endian store into a byte string.
void PutLe(std::string &bytes, size_t at, uint64_t value, int width);

} // namespace zemra::test
