// The engine's bundle cache: a BundleCache is one folder of downloaded bundles as
// <folder>/<bundle name>/<hash>, and BundleCacheSet the process-wide list of caches. A cached file
// is always complete (it appears only by Commit, a rename of a verified temporary file). Main
// thread only; reset between tests.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace zemra {

// BundleCacheSet holds the default cache (folder "<persistent>/BundleCache" unless set), the cache
// for writing, caches by path, add, remove, and clearing every cached version of a bundle name.
// Names and hashes are checked before they become path parts. Each cache keeps an index of its
// versions (read from the folder once, then kept up to date by its own stores and clears), so
// download-size passes over thousands of bundles do not touch the disk; FindCached still checks the
// file before a load opens it.
class BundleCache {
public:
    explicit BundleCache(std::string path) : _path(std::move(path)) {}
    const std::string &Path() const { return _path; }
    // The folder exists (or can be created) and is a folder.
    bool Valid() const;

    bool IsCached(const std::string &bundleName, const std::string &hash) const;
    // Where the bundle's version lives (whether cached or not); empty for an unsafe name or hash.
    std::string CachedPath(const std::string &bundleName, const std::string &hash) const;
    // A fresh temporary file name inside the bundle's folder (created), for a download to write to;
    // empty (with `error` set) when the folder cannot be created.
    std::string TemporaryPath(const std::string &bundleName, std::string *error) const;
    // Moves a verified temporary file into place; removes it on failure. Returns an error text,
    // empty on success.
    std::string Commit(const std::string &tempPath, const std::string &bundleName, const std::string &hash) const;
    // Deletes every cached version of the name; true when something was deleted.
    bool ClearCachedVersions(const std::string &bundleName) const;
    // Deletes every bundle of this cache.
    bool ClearCache() const;
    // Records a version moved into CachedPath by someone else (a web request's commit).
    void NoteStored(const std::string &bundleName, const std::string &hash) const;
    // Forgets a version whose file turned out to be gone.
    void NoteMissing(const std::string &bundleName, const std::string &hash) const;

private:
    void Scan() const;

    std::string _path;
    mutable bool _scanned = false;
    mutable std::unordered_set<std::string> _index; // "name/hash"
};

class BundleCacheSet {
public:
    static void SetDefaultCachePath(const std::string &path);
    static std::shared_ptr<BundleCache> DefaultCache();
    static std::shared_ptr<BundleCache> CurrentCacheForWriting();
    static void SetCurrentCacheForWriting(std::shared_ptr<BundleCache> cache);
    // The cache of that folder, or null when the list has none.
    static std::shared_ptr<BundleCache> GetCacheByPath(const std::string &path);
    // Adds a cache for the folder (creating it); returns the existing one when already listed.
    static std::shared_ptr<BundleCache> AddCache(const std::string &path);
    static int CacheCount();
    static std::shared_ptr<BundleCache> GetCacheAt(int index);
    // Removes a cache from the list (its files stay); the default cache cannot be removed.
    static bool RemoveCache(const std::shared_ptr<BundleCache> &cache);
    static bool IsCached(const std::string &bundleName, const std::string &hash);
    // The cached file of that version in any listed cache, or empty.
    static std::string FindCached(const std::string &bundleName, const std::string &hash);
    // Clears all cached versions of the name in every listed cache.
    static bool ClearAllCachedVersions(const std::string &bundleName);
};

} // namespace zemra
