// The bundles loaded for assets, counted: operations acquire the bundles their locations need
// and release them when released; at the last release the bundle is unloaded (its reader closed,
// its decoded assets dropped by the bundle). Acquire serves a bundle from the loaded set, a local
// path (a bundle in the package), the cache, or after a download into the cache. Internal to the
// catalog layer; main thread only.
#pragma once

#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/resource_location.h"

#include <functional>

namespace zemra::detail {

class LoadedBundles {
public:
    using Done = std::function<void(std::shared_ptr<AssetBundle> bundle, const std::string &error)>;
    // `done` may run inside the call (bundle loaded, cached or local) or on a later frame.
    static void Acquire(const LocationPtr &bundle, Done done);
    static void Release(const std::string &bundleName, const std::string &hash);
    static bool IsLoaded(const std::string &bundleName);
    static size_t Count();
};

} // namespace zemra::detail
