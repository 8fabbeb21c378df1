/*
 * Holds the locators and the id transform in one static state, and answers lookups and download
 * sizes from it. A size query walks locations to their bundle records, whose ComputeSize asks the
 * transform where the bundle comes from and the cache whether it is already there. The state
 * registers its reset on first use, which drops the locators and the transform together.
 */
#include "zemra/platform/catalog/catalog_system.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/bundle_cache.h"

#include <unordered_set>

namespace zemra {
namespace {

struct SystemState {
    CatalogSystem::InternalIdTransform transform;
    std::vector<std::shared_ptr<ResourceLocator>> locators;
};

SystemState &State() {
    static SystemState state;
    static const bool registered = ResetRegistry::Register("CatalogSystem", [] { state = SystemState{}; });
    (void)registered;
    return state;
}

} // namespace

// The remote test looks at the transformed id, so a transform that maps a web address to a package
// path makes the size 0 even when the bundle is not cached.
int64_t BundleRequestOptions::ComputeSize(const ResourceLocation &location) const {
    const auto &transform = CatalogSystem::InternalIdTransformFunc();
    if (!CatalogSystem::IsRemoteId(transform ? transform(location) : location.InternalId())) return 0;
    return BundleCacheSet::IsCached(bundleName, hash) ? 0 : bundleSize;
}

void CatalogSystem::SetInternalIdTransformFunc(InternalIdTransform transform) {
    State().transform = std::move(transform);
}

const CatalogSystem::InternalIdTransform &CatalogSystem::InternalIdTransformFunc() { return State().transform; }

std::string CatalogSystem::TransformInternalId(const ResourceLocation &location) {
    const auto &t = State().transform;
    return t ? t(location) : location.InternalId();
}

// Refers to the live list, so adding or clearing locators invalidates iterators taken from it.
const std::vector<std::shared_ptr<ResourceLocator>> &CatalogSystem::ResourceLocators() { return State().locators; }

void CatalogSystem::AddResourceLocator(std::shared_ptr<ResourceLocator> locator) {
    State().locators.push_back(std::move(locator));
}

void CatalogSystem::ClearResourceLocators() { State().locators.clear(); }

// Matches are appended locator by locator without removing duplicates, so the front of the result
// comes from the earliest locator that has the key.
bool CatalogSystem::Locate(const std::string &key, std::optional<std::type_index> type, std::vector<LocationPtr> &out) {
    out.clear();
    std::vector<LocationPtr> part;
    for (const auto &locator : State().locators)
        if (locator->Locate(key, type, part)) out.insert(out.end(), part.begin(), part.end());
    return !out.empty();
}

bool CatalogSystem::IsRemoteId(const std::string &id) {
    return id.starts_with("http://") || id.starts_with("https://") || id.starts_with("file://");
}

int64_t CatalogSystem::GetDownloadSize(const ResourceLocation &location) {
    // A location with bundle data answers for itself alone; its dependencies are not added here,
    // while the list overload counts both.
    if (const auto *data = location.Data()) return data->ComputeSize(location);
    int64_t total = 0;
    std::unordered_set<const ResourceLocation *> seen;
    for (const auto &dep : location.Dependencies())
        if (dep->Data() && seen.insert(dep.get()).second) total += dep->Data()->ComputeSize(*dep);
    return total;
}

int64_t CatalogSystem::GetDownloadSize(const std::vector<LocationPtr> &locations) {
    int64_t total = 0;
    std::unordered_set<const ResourceLocation *> seen;
    seen.reserve(locations.size());
    // Counts a bundle once by the address of its location. Two assets sharing an uncached remote
    // bundle of 100 bytes, one of them also needing another of 50, give 150 and not 250.
    auto add = [&](const LocationPtr &loc) {
        if (loc->Data() && seen.insert(loc.get()).second) total += loc->Data()->ComputeSize(*loc);
    };
    for (const auto &loc : locations) {
        add(loc);
        for (const auto &dep : loc->Dependencies()) add(dep);
    }
    return total;
}

} // namespace zemra
