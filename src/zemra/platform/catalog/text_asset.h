// Text assets (".txt", ".bytes", ".json", ...): the raw bytes and their UTF-8 text, as the system
// reads description files, configuration blobs and language tables. Any bytes are accepted.
#pragma once

#include "zemra/platform/catalog/asset.h"

namespace zemra {

class TextAsset : public Asset {
public:
    explicit TextAsset(std::string bytes) : _bytes(std::move(bytes)) {}
    const std::string &Bytes() const { return _bytes; }
    // The bytes read as UTF-8 text (stored as they are).
    const std::string &Text() const { return _bytes; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _bytes;
};

// A UI package of the toolkit layer (".fui"): its description bytes, handed to the toolkit as is,
// and the package name (the file name without extension).
class UIPackageAsset : public Asset {
public:
    UIPackageAsset(std::string packageName, std::string bytes)
        : _packageName(std::move(packageName)), _bytes(std::move(bytes)) {}
    const std::string &PackageName() const { return _packageName; }
    const std::string &Bytes() const { return _bytes; }

    static std::shared_ptr<Asset> Decode(const AssetDecodeContext &ctx, std::string *error);

private:
    std::string _packageName, _bytes;
};

} // namespace zemra
