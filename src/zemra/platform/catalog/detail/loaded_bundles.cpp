/*
 * Shares one open bundle among all users of the same name and hash. Acquire tries the loaded map,
 * then a local path, then the cache, then a download; the last three meet in OpenAndCount, which
 * adds the map entry. Each successful Acquire counts one reference, to be paired with one Release
 * of the same name and hash.
 */
#include "zemra/platform/catalog/detail/loaded_bundles.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/detail/bundle_fetcher.h"

#include <filesystem>
#include <unordered_map>

namespace zemra::detail {
namespace {

// Erasing an entry drops only the map's share, so another holder of the pointer keeps the bundle
// alive.
struct Loaded {
    std::shared_ptr<AssetBundle> bundle;
    int refs = 0;
};

std::unordered_map<std::string, Loaded> &Bundles() {
    static std::unordered_map<std::string, Loaded> bundles;
    // The reset hook empties the map whatever the counts are; a Release that comes later finds no
    // entry and does nothing.
    static const bool registered = ResetRegistry::Register("LoadedBundles", [] { bundles.clear(); });
    (void)registered;
    return bundles;
}

std::string Key(const std::string &name, const std::string &hash) { return name + "/" + hash; }

// Opens the file and counts the first reference, or takes a reference on a bundle opened meanwhile.
// A cached copy that no longer opens (damaged on disk) is deleted, so the next request downloads it.
void OpenAndCount(const BundleRequestOptions &data, const std::string &path, const LoadedBundles::Done &done,
                  bool cached = false) {
    auto &bundles = Bundles();
    std::string key = Key(data.bundleName, data.hash);
    // Looked up again because two requests for one bundle can both miss in Acquire and download;
    // the later one must join the existing entry, not replace it and lose its count.
    if (auto it = bundles.find(key); it != bundles.end()) {
        ++it->second.refs;
        done(it->second.bundle, {});
        return;
    }
    std::string error;
    auto reader = BundleReader::Open(path, &error);
    if (!reader) {
        if (cached) {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            for (int i = 0; i < BundleCacheSet::CacheCount(); ++i)
                BundleCacheSet::GetCacheAt(i)->NoteMissing(data.bundleName, data.hash);
            error += " (removed from the cache)";
        }
        done(nullptr, error);
        return;
    }
    auto bundle = std::make_shared<AssetBundle>(data.bundleName, std::move(reader));
    // Stored before the callback runs, so a Release from inside it finds the entry.
    bundles[key] = Loaded{bundle, 1};
    done(bundle, {});
}

} // namespace

void LoadedBundles::Acquire(const LocationPtr &location, Done done) {
    const BundleRequestOptions *data = location->Data();
    if (!data) {
        done(nullptr, "Location " + location->PrimaryKey() + " is not a bundle");
        return;
    }
    auto &bundles = Bundles();
    if (auto it = bundles.find(Key(data->bundleName, data->hash)); it != bundles.end()) {
        ++it->second.refs;
        done(it->second.bundle, {});
        return;
    }
    std::string id = CatalogSystem::TransformInternalId(*location);
    if (!CatalogSystem::IsRemoteId(id)) {
        OpenAndCount(*data, id, done);
        return;
    }
    if (std::string cached = BundleCacheSet::FindCached(data->bundleName, data->hash); !cached.empty()) {
        OpenAndCount(*data, cached, done, true);
        return;
    }
    // Copied because the callback can run on a later frame, when the pointer into the location may
    // no longer be valid.
    BundleRequestOptions copy = *data;
    BundleFetcher::Fetch(*location, [copy, done](const std::string &error) {
        if (!error.empty()) {
            done(nullptr, error);
            return;
        }
        OpenAndCount(copy, BundleCacheSet::FindCached(copy.bundleName, copy.hash), done, true);
    });
}

void LoadedBundles::Release(const std::string &bundleName, const std::string &hash) {
    auto &bundles = Bundles();
    auto it = bundles.find(Key(bundleName, hash));
    if (it == bundles.end()) return;
    if (--it->second.refs <= 0) bundles.erase(it);
}

bool LoadedBundles::IsLoaded(const std::string &bundleName) {
    // Without a hash the key can't be built, so the entries are scanned; a bundle of this name
    // counts whatever its hash.
    for (const auto &[key, loaded] : Bundles())
        if (loaded.bundle->BundleName() == bundleName) return true;
    return false;
}

size_t LoadedBundles::Count() { return Bundles().size(); }

} // namespace zemra::detail
