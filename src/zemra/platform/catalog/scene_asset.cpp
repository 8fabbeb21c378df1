/*
 * Parses scene bytes into a SceneAsset and turns exceptions into a null result with an error text.
 */
#include "zemra/platform/catalog/scene_asset.h"

namespace zemra {

std::shared_ptr<Asset> SceneAsset::Decode(const AssetDecodeContext &ctx, std::string *error) {
    try {
        auto asset = std::make_shared<SceneAsset>(SceneDescription::Parse(ctx.bytes, ctx.name));
        // Thrown so that the catch below reports it like a parse error.
        if (asset->SceneName().empty()) throw std::runtime_error("empty scene name");
        asset->SetName(ctx.name);
        return asset;
    } catch (const std::exception &e) {
        if (error) *error = "Bad Scene asset " + ctx.name + ": " + e.what();
        return nullptr;
    }
}

} // namespace zemra
