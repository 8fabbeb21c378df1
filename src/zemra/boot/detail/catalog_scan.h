// The download-size walk both catalog scans share: every key of every loaded catalog that does not
// name a bundle is located on its catalog, and each bundle dependency is judged once, on its first
// encounter: a bundle with bytes still to download is filed under its on-demand pack when it has
// one (LoadOnDemandManager::IsOnDemandLocations), otherwise collected for download. Judging once
// gives the result of judging on every encounter while computing each size only once. The scan
// holds the catalogs it started with, so it may run over several frames. Main thread only.
#pragma once

#include "zemra/platform/catalog/resource_locator.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace zemra::detail {

class CatalogScan {
public:
    CatalogScan();
    // Scans the next key; false when every key has been scanned.
    bool Next();
    void Run() {
        while (Next()) {
        }
    }

    // Bundles outside packs with bytes to download, in the order met, and their bytes.
    std::vector<LocationPtr> toDownload;
    int64_t needDownloadSize = 0;

private:
    void Judge(const LocationPtr &dependency);

    std::vector<std::shared_ptr<ResourceLocator>> _locators;
    size_t _locator = 0, _key = 0;
    std::unordered_set<const ResourceLocation *> _judged;
};

} // namespace zemra::detail
