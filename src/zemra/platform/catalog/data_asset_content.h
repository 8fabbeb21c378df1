// Data assets shipped in bundles (".asset"): the engine's data-asset document
// {"class": "<registered class>", "fields": {...}}, read through the engine layer's registry
// (DataAssets) into a typed record. DataAssetContent is how the catalog holds one; As<T>() gives
// the record as T (null for another class). An unknown class or a bad field is a decode error,
// so a missing registration shows at load. Immutable once decoded.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/engine/data_asset.h"

namespace zemra {

class DataAssetContent : public Asset {
public:
    explicit DataAssetContent(std::shared_ptr<DataAsset> data) : _data(std::move(data)) {}
    const std::shared_ptr<DataAsset> &Data() const { return _data; }
    template <typename T> std::shared_ptr<T> As() const { return std::dynamic_pointer_cast<T>(_data); }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::shared_ptr<DataAsset> _data;
};

} // namespace zemra
