/*
 * Turns a parsed catalog into lookup tables from key to locations. The constructor works in a
 * fixed order: bundles first, because entries resolve their dependencies by bundle name, then
 * entries, because labels resolve their members by key, then labels and bundle names. After that
 * the tables are only read, and Locate filters one key's list by type.
 */
#include "zemra/platform/catalog/resource_locator.h"

#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/catalog_paths.h"

#include <unordered_set>

namespace zemra {

ResourceLocator::ResourceLocator(std::string locatorId, const CatalogFile &catalog) : _id(std::move(locatorId)) {
    _bundles.reserve(catalog.bundles.size());
    _bundleByName.reserve(catalog.bundles.size());
    for (const auto &b : catalog.bundles) {
        auto options = std::make_shared<BundleRequestOptions>(BundleRequestOptions{b.name, b.hash, b.size});
        auto location =
            std::make_shared<ResourceLocation>(CatalogPaths::Expand(b.internalId), "AssetBundle", b.name,
                                               typeid(AssetBundle), std::vector<LocationPtr>{}, std::move(options));
        // The name table and the list share one location object, which is also the one entries get
        // as a dependency.
        _bundleByName.emplace(b.name, location);
        _bundles.push_back(std::move(location));
    }
    _byKey.reserve(catalog.entries.size() + catalog.labels.size() + catalog.bundles.size());
    _keys.reserve(catalog.entries.size() + catalog.labels.size() + catalog.bundles.size());
    const AssetKind *kind = nullptr;
    for (const auto &e : catalog.entries) {
        std::vector<LocationPtr> deps;
        deps.reserve(e.bundles.size());
        // Keeps the entry's bundle order; at() throws if the entry names a bundle the catalog does
        // not list.
        for (const auto &b : e.bundles) deps.push_back(_bundleByName.at(b));
        if (!kind || kind->name != e.kind) kind = AssetKinds::Find(e.kind); // kinds repeat
        auto location =
            std::make_shared<ResourceLocation>(e.internalId, e.provider, e.key, kind->type, std::move(deps), nullptr);
        // Several entries may share a key: their locations collect in one list, while the key
        // joins _keys once.
        auto [it, inserted] = _byKey.try_emplace(e.key);
        if (inserted) _keys.push_back(e.key);
        it->second.push_back(std::move(location));
    }
    for (const auto &[label, members] : catalog.labels) {
        std::vector<LocationPtr> all;
        // Compares by address, so a member listed twice, as in [a, a], adds its locations once.
        std::unordered_set<const ResourceLocation *> seen;
        for (const auto &k : members)
            for (const auto &loc : _byKey.at(k))
                if (seen.insert(loc.get()).second) all.push_back(loc);
        auto [it, inserted] = _byKey.try_emplace(label);
        if (inserted) {
            _keys.push_back(label);
            it->second = std::move(all);
        } else {
            // A label that is also a key locates both.
            for (auto &loc : all)
                if (std::find(it->second.begin(), it->second.end(), loc) == it->second.end()) it->second.push_back(loc);
        }
    }
    if (catalog.bundleKeys) {
        for (const auto &b : _bundles) {
            auto [it, inserted] = _byKey.try_emplace(b->PrimaryKey());
            if (inserted) _keys.push_back(b->PrimaryKey());
            // A bundle whose name is already a key or label is appended behind the locations found
            // there.
            it->second.push_back(b);
        }
    }
    // Map nodes do not move, so the lists can be reached by key index without hashing.
    _keyLocations.reserve(_keys.size());
    // Runs after the last push to _keys, so that index i means the same key in both lists.
    for (const auto &key : _keys) _keyLocations.push_back(&_byKey.at(key));
}

bool ResourceLocator::Locate(const std::string &key, std::optional<std::type_index> type,
                             std::vector<LocationPtr> &out) const {
    out.clear();
    auto it = _byKey.find(key);
    if (it == _byKey.end()) return false;
    for (const auto &loc : it->second) {
        // An exact type match needs no kind lookup; otherwise the location's kind decides whether
        // it can serve the requested type.
        if (!type || loc->ResourceType() == *type) {
            out.push_back(loc);
            continue;
        }
        const AssetKind *kind = AssetKinds::Find(loc->ResourceType());
        if (kind && AssetKinds::Satisfies(*kind, type)) out.push_back(loc);
    }
    // A known key without a fitting location gives false, just like an unknown key.
    return !out.empty();
}

LocationPtr ResourceLocator::BundleLocation(const std::string &bundleName) const {
    auto it = _bundleByName.find(bundleName);
    return it == _bundleByName.end() ? nullptr : it->second;
}

} // namespace zemra
