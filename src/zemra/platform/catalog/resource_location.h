// A resource location: where one asset or one bundle is found, with the bundle locations an asset
// needs as dependencies. Immutable after the locator is built; shared by pointer. Main thread only;
// what each kind carries is below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace zemra {

class ResourceLocation;
using LocationPtr = std::shared_ptr<const ResourceLocation>;

// The optional data of a bundle location: size data and request options in one.
struct BundleRequestOptions {
    std::string bundleName;
    std::string hash;
    int64_t bundleSize = 0;
    // Bytes still to download for `location`: 0 when cached or local (see CatalogSystem).
    int64_t ComputeSize(const ResourceLocation &location) const;
};

// Asset locations carry their primary key, the asset's name inside its bundle as internal id, their
// kind and, as dependencies, the bundle locations they need (the holding bundle first). Bundle
// locations carry the bundle's internal id (path or URL before the transform) and
// BundleRequestOptions: the bundle name, hash and declared size, and the "bytes still to download"
// computation. One location object per bundle per locator, so sets of locations count a shared
// bundle once.
class ResourceLocation {
public:
    ResourceLocation(std::string internalId, std::string providerId, std::string primaryKey, std::type_index type,
                     std::vector<LocationPtr> dependencies, std::shared_ptr<const BundleRequestOptions> data)
        : _internalId(std::move(internalId)), _providerId(std::move(providerId)), _primaryKey(std::move(primaryKey)),
          _type(type), _dependencies(std::move(dependencies)), _data(std::move(data)) {}

    const std::string &InternalId() const { return _internalId; }
    const std::string &ProviderId() const { return _providerId; }
    const std::string &PrimaryKey() const { return _primaryKey; }
    std::type_index ResourceType() const { return _type; }
    bool HasDependencies() const { return !_dependencies.empty(); }
    const std::vector<LocationPtr> &Dependencies() const { return _dependencies; }
    // Size data and bundle request options; null for asset locations.
    const BundleRequestOptions *Data() const { return _data.get(); }
    bool IsBundle() const { return _data != nullptr; }

private:
    std::string _internalId, _providerId, _primaryKey;
    std::type_index _type;
    std::vector<LocationPtr> _dependencies;
    std::shared_ptr<const BundleRequestOptions> _data;
};

} // namespace zemra
