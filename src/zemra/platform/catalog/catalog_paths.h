// Placeholders of internal ids: "{StreamingAssets}", "{Persistent}" and any other "{Name}" set by
// the application (for example "{RemoteLoadPath}", the CDN folder of remote bundles). Catalog
// ids are expanded when a catalog is loaded, before the internal-id transform sees them. An
// unknown placeholder is left as written. Main thread only; reset between tests.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

class CatalogPaths {
public:
    static void Set(const std::string &name, const std::string &value);
    static std::string Get(const std::string &name);
    static std::string Expand(const std::string &text);
    // Grows with every Set (and reset), so derived values know when to recompute.
    static uint64_t Version();
};

} // namespace zemra
