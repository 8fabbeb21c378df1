/*
 * Builds a Sprite from its JSON document, fetching the texture through the decode context and
 * checking the rect against it.
 */
#include "zemra/platform/catalog/sprite.h"

#include "zemra/platform/catalog/detail/json_decode.h"

namespace zemra {

std::shared_ptr<Asset> Sprite::Decode(const AssetDecodeContext &ctx, std::string *error) {
    return detail::DecodeJson(ctx, "Sprite", error, [&](const nlohmann::json &doc) -> std::shared_ptr<Asset> {
        std::string textureName = doc.at("texture").get<std::string>();
        auto r = doc.at("rect").get<std::vector<float>>();
        auto p = doc.value("pivot", std::vector<float>{0.5f, 0.5f});
        if (r.size() != 4 || p.size() != 2) detail::ThrowDecode("rect needs 4 numbers and pivot 2");
        if (!ctx.sibling) detail::ThrowDecode("no texture source");
        std::string why;
        auto texture = std::dynamic_pointer_cast<Texture2D>(ctx.sibling(textureName, &why));
        // Without a reason from sibling, the message blames the asset's kind, since the cast also
        // gives null for another type.
        if (!texture) detail::ThrowDecode("texture " + textureName + ": " + (why.empty() ? "not a 2D texture" : why));
        Rect rect{r[0], r[1], r[2], r[3]};
        // The far edges may touch the border: on a texture 64 wide, x 32 with width 32 passes and
        // width 33 fails.
        if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.XMax() > texture->Width() ||
            rect.YMax() > texture->Height())
            detail::ThrowDecode("rect lies outside the texture");
        return std::make_shared<Sprite>(std::move(texture), rect, Vec2{p[0], p[1]});
    });
}

} // namespace zemra
