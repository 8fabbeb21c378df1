// Small content files for the catalog tests: PNG images (written with libpng), a minimal sfnt font
// with a family name, and bundle byte surgery helpers.
#pragma once

#include <cstdint>
#include <string>

namespace zemra::test {

// An RGBA PNG of the given size whose pixel (x, y) is (x, y, 7, 255).
std::string MakePng(int width, int height);
// A TrueType file holding only a "name" table with the family (Windows UTF-16BE record).
std::string MakeFont(const std::string& family);
// Rewrites the index checksum of bundle bytes after a test edited the index.
void FixIndexChecksum(std::string& bundle);
// Little-endian store into a byte string.
void PutLe(std::string& bytes, size_t at, uint64_t value, int width);

} // namespace zemra::test
