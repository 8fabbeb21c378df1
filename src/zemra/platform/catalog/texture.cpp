/*
 * Checks texture files and wraps them as assets. For a 2D texture only the PNG header is read at
 * load, and Pixels runs libpng over the kept bytes on each call. A 3D texture is stored
 * uncompressed, so its Decode checks the data length against the header and keeps the pixels;
 * Encode writes the same layout.
 */
#include "zemra/platform/catalog/texture.h"

#include <png.h>

#include <cstring>

namespace zemra {
namespace {

// Also bounds what Pixels allocates: 16384 * 16384 * 4 bytes is 1 GiB.
constexpr uint32_t kMaxSide = 16384;

uint32_t GetBe32(const char *p) {
    // The uint8_t casts matter where char is signed: a byte of 0x80 or more would otherwise extend
    // its sign over the higher bits.
    return (uint32_t(uint8_t(p[0])) << 24) | (uint32_t(uint8_t(p[1])) << 16) | (uint32_t(uint8_t(p[2])) << 8) |
           uint32_t(uint8_t(p[3]));
}

uint32_t GetLe32(const char *p) {
    return uint32_t(uint8_t(p[0])) | (uint32_t(uint8_t(p[1])) << 8) | (uint32_t(uint8_t(p[2])) << 16) |
           (uint32_t(uint8_t(p[3])) << 24);
}

void PutLe32(std::string &out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Returns nullptr_t so that a decoder can report and return a null asset in one statement.
std::nullptr_t Fail(std::string *error, const char *kind, const std::string &name, const std::string &why) {
    if (error) *error = std::string("Bad ") + kind + " asset " + name + ": " + why;
    return nullptr;
}

} // namespace

int BitsPerPixel(TextureFormat format) {
    switch (format) {
    case TextureFormat::Gray8:
        return 8;
    case TextureFormat::GrayAlpha16:
        return 16;
    case TextureFormat::Gray16:
        return 16;
    case TextureFormat::RGB24:
        return 24;
    case TextureFormat::RGBA32:
        return 32;
    case TextureFormat::RGB48:
        return 48;
    case TextureFormat::RGBA64:
        return 64;
    }
    // Reached by values outside the enumeration, which Texture3D::Decode can get from a file; it
    // relies on this 0.
    return 0;
}

std::shared_ptr<Asset> Texture2D::Decode(const AssetDecodeContext &ctx, std::string *error) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const std::string_view b = ctx.bytes;
    // 33 bytes are the signature (8) and a whole IHDR chunk: length (4), type (4), data (13) and
    // checksum (4). The fixed offsets below stay inside that.
    if (b.size() < 33 || std::memcmp(b.data(), kSignature, 8) != 0)
        return Fail(error, "Texture2D", ctx.name, "not a PNG file");
    if (GetBe32(b.data() + 8) != 13 || std::memcmp(b.data() + 12, "IHDR", 4) != 0)
        return Fail(error, "Texture2D", ctx.name, "PNG without an IHDR header");
    uint32_t width = GetBe32(b.data() + 16), height = GetBe32(b.data() + 20);
    int depth = uint8_t(b[24]), colorType = uint8_t(b[25]);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return Fail(error, "Texture2D", ctx.name, "image size out of range");
    // Depths below 16 count as 8-bit formats, so a 1-bit gray image reports Gray8.
    bool wide = depth == 16;
    TextureFormat format;
    switch (colorType) {
    case 0:
        format = wide ? TextureFormat::Gray16 : TextureFormat::Gray8;
        break;
    case 2:
        format = wide ? TextureFormat::RGB48 : TextureFormat::RGB24;
        break;
    case 3:
        // Palette images report the format they expand to, not their index size.
        format = TextureFormat::RGBA32;
        break;
    case 4:
        format = TextureFormat::GrayAlpha16;
        break;
    case 6:
        format = wide ? TextureFormat::RGBA64 : TextureFormat::RGBA32;
        break;
    default:
        return Fail(error, "Texture2D", ctx.name, "unknown PNG colour type");
    }
    // The constructor is private, so make_shared cannot reach it.
    auto asset = std::shared_ptr<Texture2D>(
        new Texture2D(static_cast<int>(width), static_cast<int>(height), format, std::string(b)));
    asset->SetName(ctx.name);
    return asset;
}

std::optional<std::vector<uint8_t>> Texture2D::Pixels(std::string *error) const {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, _png.data(), _png.size())) {
        if (error) *error = "Cannot decode " + Name() + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    // Asks libpng for 8-bit RGBA whatever Format() says, so 16-bit images lose depth here. An
    // image of 64 by 32 needs 8192 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On success libpng frees its own read state, so
    // only the failure paths call png_image_free.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        if (error) *error = "Cannot decode " + Name() + ": " + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

std::shared_ptr<Asset> Texture3D::Decode(const AssetDecodeContext &ctx, std::string *error) {
    const std::string_view b = ctx.bytes;
    // The header takes 20 bytes: tag (4), three little-endian sizes (12), format (1) and padding
    // (3).
    if (b.size() < 20 || std::memcmp(b.data(), "ZT3D", 4) != 0)
        return Fail(error, "Texture3D", ctx.name, "not a 3D texture file");
    uint32_t w = GetLe32(b.data() + 4), h = GetLe32(b.data() + 8), d = GetLe32(b.data() + 12);
    auto format = static_cast<TextureFormat>(uint8_t(b[16]));
    int bpp = BitsPerPixel(format);
    if (bpp == 0) return Fail(error, "Texture3D", ctx.name, "unknown format");
    if (w == 0 || h == 0 || d == 0 || w > 2048 || h > 2048 || d > 2048)
        return Fail(error, "Texture3D", ctx.name, "size out of range");
    // Needs 64 bits: 2048 cubed at 8 bytes per pixel is 2^36. A 4x4x4 RGBA32 volume needs 256
    // bytes, so its file must have exactly 276.
    uint64_t expected = uint64_t(w) * h * d * uint64_t(bpp / 8);
    if (b.size() - 20 != expected) return Fail(error, "Texture3D", ctx.name, "pixel data does not match its size");
    auto asset = std::shared_ptr<Texture3D>(new Texture3D(int(w), int(h), int(d), format, std::string(b.substr(20))));
    asset->SetName(ctx.name);
    return asset;
}

// Checks nothing itself: pixels must hold width * height * depth pixels of the format, or Decode
// rejects the result.
std::string Texture3D::Encode(int width, int height, int depth, TextureFormat format, const std::string &pixels) {
    std::string out = "ZT3D";
    PutLe32(out, uint32_t(width));
    PutLe32(out, uint32_t(height));
    PutLe32(out, uint32_t(depth));
    out.push_back(static_cast<char>(format));
    // Pads the header to the 20 bytes after which Decode expects the pixels.
    out.append(3, '\0');
    return out + pixels;
}

} // namespace zemra
