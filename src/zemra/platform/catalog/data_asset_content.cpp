#include "zemra/platform/catalog/data_asset_content.h"

namespace zemra {

std::shared_ptr<Asset> DataAssetContent::Decode(const AssetDecodeContext &ctx, std::string *error) {
    // The asset's name is its file name without the extension, as resources are named.
    std::string name = ctx.name.substr(ctx.name.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    try {
        auto data = DataAssets::Parse(ctx.bytes, ctx.name, name);
        if (!data) throw std::runtime_error("no asset");
        auto asset = std::make_shared<DataAssetContent>(std::move(data));
        asset->SetName(ctx.name);
        return asset;
    } catch (const std::exception &e) {
        if (error) *error = "Bad DataAsset asset " + ctx.name + ": " + e.what();
        return nullptr;
    }
}

} // namespace zemra
