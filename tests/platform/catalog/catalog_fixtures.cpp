#include "catalog_fixtures.h"

#include "zemra/platform/catalog/bundle_format.h"
#include "zemra/platform/catalog/detail/crc32.h"

#include <png.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace zemra::test {

std::string MakePng(int width, int height) {
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 7, p[3] = 255;
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

namespace {
void Be(std::string& s, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
} // namespace

std::string MakeFont(const std::string& family) {
    std::string utf16;
    for (unsigned char c : family) Be(utf16, c, 2); // ASCII families only
    std::string name;
    Be(name, 0, 2);
    Be(name, 1, 2);
    Be(name, 6 + 12, 2);
    Be(name, 3, 2), Be(name, 1, 2), Be(name, 0x409, 2), Be(name, 1, 2);
    Be(name, uint32_t(utf16.size()), 2), Be(name, 0, 2);
    name += utf16;
    std::string font;
    Be(font, 0x00010000, 4);
    Be(font, 1, 2), Be(font, 16, 2), Be(font, 0, 2), Be(font, 0, 2);
    font += "name";
    Be(font, 0, 4);
    Be(font, 12 + 16, 4);
    Be(font, uint32_t(name.size()), 4);
    return font + name;
}

void PutLe(std::string& bytes, size_t at, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
}

void FixIndexChecksum(std::string& bundle) {
    uint32_t indexSize = 0;
    std::memcpy(&indexSize, bundle.data() + 12, 4);
    std::string_view index(bundle.data() + bundle_format::kHeaderSize, indexSize);
    PutLe(bundle, 16, detail::Crc32(index), 4);
}

} // namespace zemra::test
