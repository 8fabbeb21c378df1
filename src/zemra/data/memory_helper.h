// Estimates of texture memory from the texture's facts: bits per pixel by the engine's texture
// format number, and the bytes of a 2D texture's mip chain or of a cube map. Sizes past the int32
// range saturate at its maximum. No state; any thread.
#pragma once

#include <cstdint>

namespace zemra {

// The engine's texture dimension numbers.
enum class TextureDimension {
    Unknown = -1,
    None = 0,
    Any = 1,
    Tex2D = 2,
    Tex3D = 3,
    Cube = 4,
    Tex2DArray = 5,
    CubeArray = 6
};

// What the estimate needs to know about a texture.
struct TextureFacts {
    TextureDimension dimension = TextureDimension::Tex2D;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipmapCount = 0;
    int32_t format = 0; // the engine's texture format number
};

class MemoryHelper {
public:
    // 0 for formats without a fixed rate.
    static int32_t GetBitsPerPixel(int32_t textureFormat);
    // 2D with m > 0 mip levels: the sum of bits × w × h / 8 over the levels, halving w and h;
    // cube: w × h × bits × 6 / 8; anything else 0.
    static int32_t CalculateTextureSizeBytes(const TextureFacts &texture);
};

} // namespace zemra
