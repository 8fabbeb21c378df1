/*
 * Checks the bits per pixel reported for a texture format number and the byte sizes computed from
 * a dimension, width, height, mip count and format.
 */
#include "zemra/data/memory_helper.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemra {
namespace {

TEST(MemoryHelperTest, BitsPerPixelByFormat) {
    const std::pair<int32_t, int32_t> cases[] = {
        {31, 2}, {60, 2}, {32, 4},  {35, 4}, {46, 4}, {1, 8},  {10, 8},  {36, 8}, {47, 8}, {2, 16},
        {7, 16}, {9, 16}, {13, 16}, {3, 24}, {4, 32}, {5, 32}, {14, 32}, {0, 0},  {11, 0}, {63, 0},
    };
    for (auto [format, bits] : cases) EXPECT_EQ(MemoryHelper::GetBitsPerPixel(format), bits) << format;
}

TEST(MemoryHelperTest, TextureSizes) {
    // Seven mips from 64x64 down to 1x1 hold 4096+1024+256+64+16+4+1 = 5461 pixels, at 4 bytes
    // each 21844.
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex2D, 64, 64, 7, 4}), 21844);
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex2D, 64, 64, 1, 4}), 16384);
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex2D, 64, 64, 0, 4}), 0);
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Cube, 32, 32, 1, 3}), 32 * 32 * 3 * 6);
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex3D, 32, 32, 1, 4}), 0);
    // Each mip is rounded down by itself: 7x3 at 2 bits is 42 bits or 5 bytes, while 3x1 and 1x1
    // stay below one byte.
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex2D, 7, 3, 3, 31}), 5 + 0 + 0);
    // The true size is 2^32 bytes, so the result is capped and does not wrap to 0.
    EXPECT_EQ(MemoryHelper::CalculateTextureSizeBytes({TextureDimension::Tex2D, 32768, 32768, 1, 4}),
              std::numeric_limits<int32_t>::max());
}

} // namespace
} // namespace zemra
