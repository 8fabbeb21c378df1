// Textures: Texture carries the facts the system reads (width, height, mipmap count, format
// number, dimension); Texture2D holds PNG bytes whose header facts are read at load and whose
// pixels are decoded with libpng only when asked; Texture3D holds our raw volume format (see
// docs/formats.md) with its pixels. Decoding errors come back as text; nothing throws.
#pragma once

#include "zemra/platform/catalog/asset.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace zemra {

enum class TextureFormat : int32_t {
    Gray8 = 1,
    GrayAlpha16 = 2,
    RGB24 = 3,
    RGBA32 = 4,
    RGB48 = 5,
    RGBA64 = 6,
    Gray16 = 7
};
enum class TextureDimension : int32_t { Tex2D = 2, Tex3D = 3, Cube = 4 };
int BitsPerPixel(TextureFormat format);

class Texture : public Asset {
public:
    int Width() const { return _width; }
    int Height() const { return _height; }
    int MipmapCount() const { return 1; }
    TextureFormat Format() const { return _format; }
    virtual TextureDimension Dimension() const = 0;

protected:
    Texture(int width, int height, TextureFormat format) : _width(width), _height(height), _format(format) {}

private:
    int _width, _height;
    TextureFormat _format;
};

class Texture2D : public Texture {
public:
    TextureDimension Dimension() const override { return TextureDimension::Tex2D; }
    const std::string &PngBytes() const { return _png; }
    // Decodes the image to 8-bit RGBA rows, top row first (Width() * Height() * 4 bytes).
    std::optional<std::vector<uint8_t>> Pixels(std::string *error = nullptr) const;

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    Texture2D(int width, int height, TextureFormat format, std::string png)
        : Texture(width, height, format), _png(std::move(png)) {}
    std::string _png;
};

class Texture3D : public Texture {
public:
    TextureDimension Dimension() const override { return TextureDimension::Tex3D; }
    int Depth() const { return _depth; }
    const std::string &Pixels() const { return _pixels; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);
    // The raw volume format, for the builder and tests.
    static std::string Encode(int width, int height, int depth, TextureFormat format, const std::string &pixels);

private:
    Texture3D(int width, int height, int depth, TextureFormat format, std::string pixels)
        : Texture(width, height, format), _depth(depth), _pixels(std::move(pixels)) {}
    int _depth;
    std::string _pixels;
};

} // namespace zemra
