/*
 * Estimates texture bytes from a bits-per-pixel table and the texture's dimensions. Sizes are
 * summed in 64 bits and narrowed only at the end by Saturated, so a large texture reports the
 * int32 maximum instead of wrapping.
 */
#include "zemra/data/memory_helper.h"

#include <algorithm>
#include <limits>

namespace zemra {
namespace {

int32_t Saturated(int64_t bytes) {
    return static_cast<int32_t>(std::clamp<int64_t>(bytes, 0, std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t MemoryHelper::GetBitsPerPixel(int32_t textureFormat) {
    switch (textureFormat) {
    case 31: // PVRTC_RGBA2
    case 60: // ETC_RGB4_3DS
        return 2;
    case 32: // PVRTC_RGB4
    case 33: // PVRTC_RGBA4
    case 34: // ETC_RGB4
    case 35:
    case 45: // ETC2_RGB
    case 46: // ETC2_RGBA1
        return 4;
    case 1:  // Alpha8
    case 10: // DXT1
    case 12: // DXT5
    case 36:
    case 47: // ETC2_RGBA8
        return 8;
    case 2:  // ARGB4444
    case 7:  // RGB565
    case 9:  // R16
    case 13: // RGBA4444
        return 16;
    case 3: // RGB24
        return 24;
    case 4:  // RGBA32
    case 5:  // ARGB32
    case 14: // BGRA32
        return 32;
    // A rate of 0 makes the size estimate for such a format 0 too.
    default:
        return 0;
    }
}

int32_t MemoryHelper::CalculateTextureSizeBytes(const TextureFacts &texture) {
    int64_t bits = GetBitsPerPixel(texture.format);
    int64_t w = texture.width, h = texture.height;
    if (texture.dimension == TextureDimension::Tex2D && texture.mipmapCount > 0) {
        int64_t total = 0;
        // Stops early once the total reaches the int32 maximum, as Saturated would cap it anyway.
        // A 4 x 4 texture at 32 bits with three levels adds 64 + 16 + 4 = 84 bytes.
        for (int32_t level = 0; level < texture.mipmapCount && total < std::numeric_limits<int32_t>::max(); ++level) {
            total += bits * w * h / 8;
            w /= 2;
            h /= 2;
        }
        return Saturated(total);
    }
    // Six faces at full size; mipmapCount is not counted for cubes.
    if (texture.dimension == TextureDimension::Cube) return Saturated(w * h * bits * 6 / 8);
    return 0;
}

} // namespace zemra
