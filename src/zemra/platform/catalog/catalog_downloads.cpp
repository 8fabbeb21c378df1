// CatalogSystem: location lookups and downloads of bundles into the cache.
#include "zemra/platform/catalog/catalog_system.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/detail/bundle_fetcher.h"
#include "zemra/platform/catalog/detail/catalog_operation.h"

#include <unordered_set>

namespace zemra {

// Shared wording for failed lookups. Without a type the text ends in "any": key hero gives
// "Invalid key 'hero' for type any".
std::string detail::InvalidKeyError(const std::string &key, std::optional<std::type_index> type) {
    return "Invalid key '" + key + "' for type " + (type ? AssetKinds::NameOf(*type) : std::string("any"));
}

OperationHandle CatalogSystem::GetResourceLocations(const std::string &key, std::optional<std::type_index> type) {
    auto op = detail::NewOperation("GetResourceLocations " + key);
    Locate(key, type, op->locations);
    // An empty list is a valid answer: the caller tells "not found" from the list.
    op->Succeed();
    return OperationHandle(op);
}

OperationHandle CatalogSystem::DownloadDependencies(const std::vector<LocationPtr> &locations, bool autoRelease) {
    auto op = detail::NewOperation("DownloadDependencies");
    op->autoRelease = autoRelease;

    struct Download {
        std::vector<std::shared_ptr<detail::BundleFetch>> fetches;
        int64_t total = 0;
        int64_t finishedBytes = 0; // of fetches that succeeded
        size_t remaining = 0;
        std::string firstError;
    };
    // Shared by the status callback and each fetch callback, so it outlives this call for as long
    // as one of them is kept.
    auto state = std::make_shared<Download>();
    std::vector<LocationPtr> bundles;
    std::unordered_set<const ResourceLocation *> seen;
    auto consider = [&](const LocationPtr &loc) {
        // Assets often share bundles; each location is counted once, by pointer rather than by
        // name. Locations without data are skipped.
        if (!loc->Data() || !seen.insert(loc.get()).second) return;
        int64_t size = loc->Data()->ComputeSize(*loc);
        // Zero or less means there is nothing to fetch, so it adds neither to the total nor to the
        // countdown.
        if (size <= 0) return;
        state->total += size;
        bundles.push_back(loc);
    };
    for (const auto &loc : locations) {
        consider(loc);
        for (const auto &dep : loc->Dependencies()) consider(dep);
    }
    // The operation stores the callbacks below, so a strong pointer in them would form a cycle and
    // it would never be freed.
    std::weak_ptr<detail::CatalogOperation> weakOp = op;
    op->downloadStatus = [state, weakOp] {
        auto op = weakOp.lock();
        DownloadStatus s{state->total, 0, op && op->done};
        for (const auto &f : state->fetches) s.downloadedBytes += detail::BundleFetcher::DownloadedBytes(*f);
        // Keeps the reported bytes from passing the total, which was fixed before the first fetch
        // started.
        s.downloadedBytes = std::min(s.downloadedBytes, s.totalBytes);
        return s;
    };
    op->progress = [op = weakOp] {
        auto o = op.lock();
        return o && o->downloadStatus ? o->downloadStatus().Percent() : 0.0f;
    };
    // With no fetch there is no callback to finish the operation, so it is finished here.
    if (bundles.empty()) {
        op->Succeed();
        return OperationHandle(op);
    }
    // Set to the full count before the first fetch starts. Counting up inside the loop could reach
    // zero early if a fetch reported back at once.
    state->remaining = bundles.size();
    for (const auto &b : bundles) {
        state->fetches.push_back(detail::BundleFetcher::Fetch(*b, [state, weakOp](const std::string &error) {
            // One failure doesn't stop the others: the first error is kept and reported after the
            // last fetch ends. With three bundles and the second failing, the operation fails on
            // the third callback.
            if (!error.empty() && state->firstError.empty()) state->firstError = error;
            if (--state->remaining > 0) return;
            auto op = weakOp.lock();
            if (!op) return;
            if (state->firstError.empty())
                op->Succeed();
            else
                op->Fail(state->firstError);
        }));
    }
    return OperationHandle(op);
}

OperationHandle CatalogSystem::DownloadDependencies(const std::string &keyOrLabel, bool autoRelease) {
    std::vector<LocationPtr> locations;
    // An unknown key comes back as a failed operation, so callers handle it like a failed
    // download.
    if (!Locate(keyOrLabel, std::nullopt, locations)) {
        auto op = detail::NewOperation("DownloadDependencies " + keyOrLabel);
        op->autoRelease = autoRelease;
        op->Fail(detail::InvalidKeyError(keyOrLabel, std::nullopt));
        return OperationHandle(op);
    }
    return DownloadDependencies(locations, autoRelease);
}

} // namespace zemra
