// Sprites (".sprite", JSON {"texture": "<texture asset of the same bundle>", "rect": [x, y, w, h],
// "pivot": [px, py]}): a rectangle of a 2D texture with a pivot in 0..1 units. The texture is
// decoded with the sprite and shared; a rect outside the texture is a decode error.
#pragma once

#include "zemra/platform/catalog/texture.h"
#include "zemra/platform/engine/math.h"

namespace zemra {

class Sprite : public Asset {
public:
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vec2 pivot)
        : _texture(std::move(texture)), _rect(rect), _pivot(pivot) {}
    const std::shared_ptr<Texture2D> &Texture() const { return _texture; }
    const Rect &TextureRect() const { return _rect; }
    const Vec2 &Pivot() const { return _pivot; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::shared_ptr<Texture2D> _texture;
    Rect _rect;
    Vec2 _pivot;
};

} // namespace zemra
