/*
 * Wraps asset bytes as text or UI package assets without parsing them.
 */
#include "zemra/platform/catalog/text_asset.h"

namespace zemra {

std::shared_ptr<Asset> TextAsset::Decode(const AssetDecodeContext &ctx, std::string *) {
    // Takes over the buffer when the context owns one, which saves a copy.
    auto asset = std::make_shared<TextAsset>(ctx.ownedBytes ? std::move(*ctx.ownedBytes) : std::string(ctx.bytes));
    asset->SetName(ctx.name);
    return asset;
}

std::shared_ptr<Asset> UIPackageAsset::Decode(const AssetDecodeContext &ctx, std::string *error) {
    auto dot = ctx.name.rfind('.');
    // Cuts the last extension only: "a.b.fui" gives "a.b", ".fui" gives an empty name.
    std::string package = ctx.name.substr(0, dot);
    if (package.empty()) {
        if (error) *error = "Bad UIPackage asset " + ctx.name + ": empty package name";
        return nullptr;
    }
    auto asset = std::make_shared<UIPackageAsset>(package, std::string(ctx.bytes));
    asset->SetName(ctx.name);
    return asset;
}

} // namespace zemra
