/*
 * Keeps downloaded bundles on disk and answers which versions are there. Each cache lists its
 * folder once into an in-memory index, which later stores and clears keep in step. A download
 * takes a name from TemporaryPath, writes there, and Commit renames the file into place and
 * records it. BundleCacheSet holds the shared list of caches and goes through DefaultCache first
 * in its lookups, because that call may rebuild the default entry when the path placeholders have
 * changed.
 */
#include "zemra/platform/catalog/bundle_cache.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/detail/file_util.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace zemra {

bool BundleCache::Valid() const {
    std::error_code ec;
    if (_path.empty()) return false;
    // The result is not tested here, since the folder check that follows decides the answer.
    fs::create_directories(_path, ec);
    return fs::is_directory(_path, ec);
}

std::string BundleCache::CachedPath(const std::string &bundleName, const std::string &hash) const {
    if (!IsSafeFileName(bundleName) || !IsSafeFileName(hash) || _path.empty()) return {};
    return (fs::path(_path) / bundleName / hash).string();
}

void BundleCache::Scan() const {
    // Set before reading, so a missing or unreadable folder counts as an empty cache and is not
    // listed again on each question.
    _scanned = true;
    _index.clear();
    std::error_code ec;
    if (_path.empty()) return;
    for (const auto &bundle : fs::directory_iterator(_path, ec)) {
        if (!bundle.is_directory(ec)) continue;
        // A separate code for the inner listing: a bundle folder that cannot be opened is passed
        // over and the outer loop goes on.
        std::error_code inner;
        for (const auto &version : fs::directory_iterator(bundle.path(), inner))
            if (version.is_regular_file(inner) && version.path().filename().string().find(".tmp-") == std::string::npos)
                _index.insert(bundle.path().filename().string() + "/" + version.path().filename().string());
    }
}

// Answers from the index alone, so a file deleted by something else still counts as cached until
// FindCached notices it.
bool BundleCache::IsCached(const std::string &bundleName, const std::string &hash) const {
    if (_path.empty() || !IsSafeFileName(bundleName) || !IsSafeFileName(hash)) return false;
    if (!_scanned) Scan();
    // A reused key buffer: size passes ask for thousands of bundles.
    static thread_local std::string key;
    key.assign(bundleName).append(1, '/').append(hash);
    return _index.count(key) > 0;
}

void BundleCache::NoteStored(const std::string &bundleName, const std::string &hash) const {
    // Scan empties the index, so it has to run before the insert; run later, it would throw this
    // entry away and rely on the disk again.
    if (!_scanned) Scan();
    _index.insert(bundleName + "/" + hash);
}

// Needs no scan first: if the index has not been read yet, the erase does nothing and the later
// scan reads the folder as it is.
void BundleCache::NoteMissing(const std::string &bundleName, const std::string &hash) const {
    _index.erase(bundleName + "/" + hash);
}

std::string BundleCache::TemporaryPath(const std::string &bundleName, std::string *error) const {
    if (!IsSafeFileName(bundleName) || _path.empty()) {
        if (error) *error = "Unsafe bundle name " + bundleName;
        return {};
    }
    // The temporary file sits in the same folder as its target, which keeps the rename in Commit
    // within one file system.
    fs::path folder = fs::path(_path) / bundleName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        if (error) *error = "Cannot create cache folder " + folder.string();
        return {};
    }
    return detail::TemporaryNameFor((folder / ".download").string());
}

// The temporary file does not outlive a failed call in normal conditions: both failure paths try
// to remove it.
std::string BundleCache::Commit(const std::string &tempPath, const std::string &bundleName,
                                const std::string &hash) const {
    std::string target = CachedPath(bundleName, hash);
    std::error_code ec;
    if (target.empty()) {
        fs::remove(tempPath, ec);
        return "Unsafe bundle name or hash " + bundleName + " " + hash;
    }
    fs::rename(tempPath, target, ec);
    if (ec) {
        // A second code, so that the removal does not overwrite the rename error reported below.
        std::error_code ignored;
        fs::remove(tempPath, ignored);
        return "Cannot store " + bundleName + " in the cache: " + ec.message();
    }
    NoteStored(bundleName, hash);
    return {};
}

bool BundleCache::ClearCachedVersions(const std::string &bundleName) const {
    if (!IsSafeFileName(bundleName) || _path.empty()) return false;
    std::error_code ec;
    // The slash ends the name: clearing "ui" removes "ui/abc" but leaves "ui2/abc" alone.
    std::erase_if(_index, [&](const std::string &key) { return key.starts_with(bundleName + "/"); });
    // remove_all returns the largest unsigned value on failure, so the count alone would look like
    // success; hence the test of ec.
    return fs::remove_all(fs::path(_path) / bundleName, ec) > 0 && !ec;
}

bool BundleCache::ClearCache() const {
    std::error_code ec;
    bool any = false;
    _index.clear();
    // Removes what is inside the cache folder but leaves the folder itself.
    for (const auto &entry : fs::directory_iterator(_path, ec)) any |= fs::remove_all(entry.path(), ec) > 0;
    return any;
}

namespace {

struct CacheState {
    std::string defaultPath; // empty: derived from the persistent folder
    std::shared_ptr<BundleCache> defaultCache;
    // The CatalogPaths version under which the default path was last worked out.
    uint64_t defaultCacheVersion = 0;
    // Null means that writes go to the default cache.
    std::shared_ptr<BundleCache> writing;
    std::vector<std::shared_ptr<BundleCache>> caches; // the default cache first
};

CacheState &State() {
    static CacheState state;
    static const bool registered = ResetRegistry::Register("BundleCacheSet", [] { state = CacheState{}; });
    (void)registered;
    return state;
}

// With Persistent at "/data/app" this gives "/data/app/BundleCache". Without a persistent folder
// it is empty, and a cache with an empty path reports nothing as cached and accepts no downloads.
std::string DefaultPath() {
    auto &s = State();
    if (!s.defaultPath.empty()) return s.defaultPath;
    std::string persistent = CatalogPaths::Get("Persistent");
    return persistent.empty() ? std::string() : persistent + "/BundleCache";
}

// The default cache stays valid while neither its set path nor the placeholders changed.
bool DefaultCacheCurrent() {
    auto &s = State();
    return s.defaultCache && s.defaultCacheVersion == CatalogPaths::Version();
}

} // namespace

// Only drops the old default; the next DefaultCache call builds the new one. An empty path returns
// to the derived folder.
void BundleCacheSet::SetDefaultCachePath(const std::string &path) {
    auto &s = State();
    s.defaultPath = path;
    auto old = s.defaultCache;
    s.defaultCache = nullptr;
    if (old) {
        s.caches.erase(std::remove(s.caches.begin(), s.caches.end(), old), s.caches.end());
        if (s.writing == old) s.writing = nullptr;
    }
}

std::shared_ptr<BundleCache> BundleCacheSet::DefaultCache() {
    auto &s = State();
    if (DefaultCacheCurrent()) return s.defaultCache;
    s.defaultCacheVersion = CatalogPaths::Version();
    std::string path = DefaultPath();
    // A changed version with an unchanged path keeps the same object, and with it the index and
    // its place in the list.
    if (!s.defaultCache || s.defaultCache->Path() != path) {
        if (s.defaultCache)
            s.caches.erase(std::remove(s.caches.begin(), s.caches.end(), s.defaultCache), s.caches.end());
        // Must come before the new cache is assigned, while defaultCache still names the old one.
        if (s.writing == s.defaultCache) s.writing = nullptr;
        s.defaultCache = std::make_shared<BundleCache>(path);
        s.caches.insert(s.caches.begin(), s.defaultCache);
    }
    return s.defaultCache;
}

std::shared_ptr<BundleCache> BundleCacheSet::CurrentCacheForWriting() {
    auto &s = State();
    // Called before writing is read, because it can clear writing when the default cache is
    // replaced.
    auto def = DefaultCache();
    return s.writing ? s.writing : def;
}

void BundleCacheSet::SetCurrentCacheForWriting(std::shared_ptr<BundleCache> cache) {
    if (cache && !GetCacheByPath(cache->Path())) State().caches.push_back(cache);
    State().writing = std::move(cache);
}

std::shared_ptr<BundleCache> BundleCacheSet::GetCacheByPath(const std::string &path) {
    DefaultCache();
    for (const auto &c : State().caches)
        if (c->Path() == path) return c;
    return nullptr;
}

std::shared_ptr<BundleCache> BundleCacheSet::AddCache(const std::string &path) {
    if (auto existing = GetCacheByPath(path)) return existing;
    auto cache = std::make_shared<BundleCache>(path);
    // Called for its side effect of creating the folder. The result is ignored, so a cache with an
    // unusable folder is listed too.
    cache->Valid();
    State().caches.push_back(cache);
    return cache;
}

int BundleCacheSet::CacheCount() {
    DefaultCache();
    return static_cast<int>(State().caches.size());
}

std::shared_ptr<BundleCache> BundleCacheSet::GetCacheAt(int index) {
    DefaultCache();
    auto &caches = State().caches;
    return index >= 0 && index < static_cast<int>(caches.size()) ? caches[size_t(index)] : nullptr;
}

bool BundleCacheSet::RemoveCache(const std::shared_ptr<BundleCache> &cache) {
    auto &s = State();
    if (!cache || cache == DefaultCache()) return false;
    auto it = std::find(s.caches.begin(), s.caches.end(), cache);
    if (it == s.caches.end()) return false;
    s.caches.erase(it);
    if (s.writing == cache) s.writing = nullptr;
    return true;
}

std::string BundleCacheSet::FindCached(const std::string &bundleName, const std::string &hash) {
    DefaultCache();
    for (const auto &c : State().caches) {
        if (!c->IsCached(bundleName, hash)) continue;
        std::string path = c->CachedPath(bundleName, hash);
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path;
        // The index named a file that is gone. Forgetting it makes IsCached agree from now on, and
        // the search goes on to the next cache.
        c->NoteMissing(bundleName, hash);
    }
    return {};
}

bool BundleCacheSet::IsCached(const std::string &bundleName, const std::string &hash) {
    DefaultCache();
    for (const auto &c : State().caches)
        if (c->IsCached(bundleName, hash)) return true;
    return false;
}

bool BundleCacheSet::ClearAllCachedVersions(const std::string &bundleName) {
    DefaultCache();
    bool any = false;
    // The |= does not short-circuit, so the remaining caches are cleared even after one has
    // reported a deletion.
    for (const auto &c : State().caches) any |= c->ClearCachedVersions(bundleName);
    return any;
}

} // namespace zemra
