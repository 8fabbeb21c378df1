// A resource locator: one loaded catalog. Its keys (primary keys, then labels, then bundle file
// names when the catalog lists them) and Locate(key, type): the locations whose kind satisfies
// the type (any type when none is given). Bundle ids are expanded (CatalogPaths) when built. A label locates every
// location of its keys; a bundle file name locates the bundle. Built once from a CatalogFile; lookups do not allocate
// beyond the output list. Main thread only.
#pragma once

#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/catalog/resource_location.h"

#include <optional>
#include <unordered_map>

namespace zemra {

class ResourceLocator {
public:
    ResourceLocator(std::string locatorId, const CatalogFile &catalog);
    // Not copied: the key-order lists point into this locator's own map.
    ResourceLocator(const ResourceLocator &) = delete;
    ResourceLocator &operator=(const ResourceLocator &) = delete;

    const std::string &LocatorId() const { return _id; }
    const std::vector<std::string> &Keys() const { return _keys; }
    // Appends the matching locations to `out` (cleared first); false when none match.
    bool Locate(const std::string &key, std::optional<std::type_index> type, std::vector<LocationPtr> &out) const;
    // What Locate(Keys()[index], any type) finds, without a lookup: for walks over every key.
    const std::vector<LocationPtr> &LocationsAt(size_t index) const { return *_keyLocations[index]; }
    // The bundle location of a bundle file name, or null.
    LocationPtr BundleLocation(const std::string &bundleName) const;
    const std::vector<LocationPtr> &BundleLocations() const { return _bundles; }
    // MD5 of the catalog text it was built from ("" when built in memory), for update checks.
    const std::string &CatalogHash() const { return _catalogHash; }
    void SetCatalogHash(std::string hash) { _catalogHash = std::move(hash); }

private:
    std::string _id;
    std::vector<std::string> _keys;
    std::unordered_map<std::string, std::vector<LocationPtr>> _byKey;
    std::vector<const std::vector<LocationPtr> *> _keyLocations; // in key order
    std::unordered_map<std::string, LocationPtr> _bundleByName;
    std::vector<LocationPtr> _bundles;
    std::string _catalogHash;
};

} // namespace zemra
