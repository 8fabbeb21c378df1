// A loaded bundle as the engine hands it out (the result of loading a bundle location): the
// asset names it holds and their decoding, on demand and once per asset (loading a name twice
// gives the same object while the bundle lives). Reads go through BundleReader, so a bundle is
// never read whole. Errors come back as text naming the bundle and asset. Main thread only.
#pragma once

#include "zemra/platform/catalog/asset.h"
#include "zemra/platform/catalog/bundle_reader.h"

#include <unordered_map>
#include <vector>

namespace zemra {

class AssetBundle : public Asset {
public:
    AssetBundle(std::string bundleName, std::unique_ptr<BundleReader> reader);
    const std::string &BundleName() const { return _bundleName; }
    std::vector<std::string> AssetNames() const;
    bool Contains(const std::string &name) const { return _reader->Find(name) != nullptr; }
    // The kind of a contained asset, or empty.
    std::string KindOf(const std::string &name) const;

    std::shared_ptr<Asset> LoadAsset(const std::string &name, std::string *error = nullptr);
    template <typename T> std::shared_ptr<T> LoadAsset(const std::string &name, std::string *error = nullptr) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, error));
    }
    const BundleReader &Reader() const { return *_reader; }

private:
    std::string _bundleName;
    std::unique_ptr<BundleReader> _reader;
    std::unordered_map<std::string, std::shared_ptr<Asset>> _loaded;
    int _decodeDepth = 0;
};

} // namespace zemra
