/*
 * Walks the catalogs one key per Next() call, with _locator and _key holding the position between
 * calls, and passes the dependencies it finds to Judge, which adds up the download.
 */
#include "zemra/boot/detail/catalog_scan.h"

#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/platform/catalog/catalog_system.h"

namespace zemra::detail {

CatalogScan::CatalogScan() : _locators(CatalogSystem::ResourceLocators()) {}

bool CatalogScan::Next() {
    // A loop, not a single test, so that several catalogs without keys in a row are passed over.
    while (_locator < _locators.size() && _key >= _locators[_locator]->Keys().size()) {
        ++_locator;
        _key = 0;
    }
    if (_locator >= _locators.size()) return false;
    const ResourceLocator &locator = *_locators[_locator];
    // Advanced before the early return below, so a bundle key is also used up and the scan moves
    // on.
    const size_t index = _key++;
    if (locator.Keys()[index].ends_with(".bundle")) return true;
    // Locating a key as any type yields its whole list.
    for (const auto &location : locator.LocationsAt(index))
        if (location->HasDependencies())
            for (const auto &dependency : location->Dependencies()) Judge(dependency);
    return true;
}

void CatalogScan::Judge(const LocationPtr &dependency) {
    const BundleRequestOptions *data = dependency->Data();
    if (!data || !_judged.insert(dependency.get()).second) return;
    int64_t size = data->ComputeSize(*dependency);
    // A size below 1 leaves nothing to download, and the on-demand check is then not made.
    if (size < 1 || LoadOnDemandManager::Instance()->IsOnDemandLocations(dependency, size)) return;
    needDownloadSize += size;
    toDownload.push_back(dependency);
}

} // namespace zemra::detail
