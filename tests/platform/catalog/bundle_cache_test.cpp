/*
 * Checks a folder cache that keeps bundle files by name and hash, and the process-wide set that
 * groups several such caches. A file enters in two steps: the caller writes to a temporary path
 * from the cache, then Commit files it under its name and hash. Bad names and unusable folders are
 * reported through empty paths, false results and error strings. The set has a default cache and
 * one cache chosen for writing, and its lookups and clearing span the caches it holds.
 */
#include "zemra/platform/catalog/bundle_cache.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

// Two different 32-character hashes, so one bundle name can have two versions side by side.
const std::string kHashA(32, 'a'), kHashB(32, 'b');

void Store(const BundleCache &cache, const std::string &name, const std::string &hash) {
    // `error` is declared before `tmp` in the same statement, so it is already constructed when
    // TemporaryPath receives its address.
    std::string error, tmp = cache.TemporaryPath(name, &error);
    ASSERT_FALSE(tmp.empty()) << error;
    test::WriteFile(tmp, "bytes of " + hash);
    // An empty string from Commit means success. A failed ASSERT here leaves this helper only; the
    // calling test carries on.
    ASSERT_EQ(cache.Commit(tmp, name, hash), "");
}

TEST(BundleCacheTest, StoresVersionsByNameAndHashAndClearsThem) {
    test::TempDir dir;
    BundleCache cache((dir / "c").string());
    EXPECT_TRUE(cache.Valid());
    EXPECT_FALSE(cache.IsCached("a.bundle", kHashA));
    Store(cache, "a.bundle", kHashA);
    Store(cache, "a.bundle", kHashB);
    Store(cache, "b.bundle", kHashA);
    EXPECT_TRUE(cache.IsCached("a.bundle", kHashA));
    EXPECT_EQ(test::ReadFile(cache.CachedPath("a.bundle", kHashB)), "bytes of " + kHashB);
    // Only committed files are in the folder: no temporary is left behind.
    int files = 0;
    for (const auto &e : std::filesystem::recursive_directory_iterator(dir.Path()))
        files += e.is_regular_file() ? 1 : 0;
    // Two versions of a.bundle and one of b.bundle.
    EXPECT_EQ(files, 3);

    EXPECT_TRUE(cache.ClearCachedVersions("a.bundle"));
    EXPECT_FALSE(cache.IsCached("a.bundle", kHashA));
    EXPECT_FALSE(cache.IsCached("a.bundle", kHashB));
    EXPECT_TRUE(cache.IsCached("b.bundle", kHashA));
    // The result tells whether something was removed, so a second clear of the same name gives
    // false.
    EXPECT_FALSE(cache.ClearCachedVersions("a.bundle"));
}

TEST(BundleCacheTest, UnsafeNamesNeverBecomePaths) {
    test::TempDir dir;
    BundleCache cache((dir / "c").string());
    std::string error;
    // Both parts of the key are checked, the name as well as the hash, since either could lead out
    // of the cache folder.
    EXPECT_EQ(cache.CachedPath("../x", kHashA), "");
    EXPECT_EQ(cache.CachedPath("x", "../../etc"), "");
    EXPECT_EQ(cache.TemporaryPath("../x", &error), "");
    EXPECT_FALSE(cache.ClearCachedVersions(".."));
    // Clearing ".." would have meant the parent of the cache folder, which is this directory; it
    // must still be there.
    EXPECT_TRUE(std::filesystem::exists(dir.Path()));
}

TEST(BundleCacheTest, AFolderThatCannotBeWrittenReportsAnError) {
    // A file where the cache folder should be: unwritable even for root.
    test::TempDir dir;
    test::WriteFile(dir / "blocked", "");
    BundleCache cache((dir / "blocked" / "cache").string());
    // The constructor does not throw for an unusable folder. Callers learn of it from Valid() or
    // from the empty temporary path.
    EXPECT_FALSE(cache.Valid());
    std::string error;
    EXPECT_EQ(cache.TemporaryPath("a.bundle", &error), "");
    EXPECT_NE(error.find("Cannot create cache folder"), std::string::npos);
}

TEST(BundleCacheSetTest, DefaultWritingAddedAndRemovedCaches) {
    test::TempDir dir;
    // The set is static state, so its default cache is pointed at the temporary directory before
    // anything asks for it.
    BundleCacheSet::SetDefaultCachePath((dir / "default").string());
    auto def = BundleCacheSet::DefaultCache();
    EXPECT_EQ(BundleCacheSet::CacheCount(), 1);
    EXPECT_EQ(BundleCacheSet::CurrentCacheForWriting(), def);

    auto game = BundleCacheSet::AddCache((dir / "default" / "Game").string());
    // Adding a path that is already in the set returns the existing cache, and the count stays at
    // 2.
    EXPECT_EQ(BundleCacheSet::AddCache(game->Path()), game);
    EXPECT_EQ(BundleCacheSet::CacheCount(), 2);
    EXPECT_EQ(BundleCacheSet::GetCacheByPath(game->Path()), game);
    EXPECT_EQ(BundleCacheSet::GetCacheAt(1), game);
    EXPECT_EQ(BundleCacheSet::GetCacheAt(2), nullptr);
    BundleCacheSet::SetCurrentCacheForWriting(game);
    EXPECT_EQ(BundleCacheSet::CurrentCacheForWriting(), game);

    // The two versions go into different caches, so the checks below pass only if lookup and
    // clearing visit both.
    Store(*game, "a.bundle", kHashA);
    Store(*def, "a.bundle", kHashB);
    EXPECT_TRUE(BundleCacheSet::IsCached("a.bundle", kHashA));
    EXPECT_TRUE(BundleCacheSet::ClearAllCachedVersions("a.bundle"));
    EXPECT_FALSE(BundleCacheSet::IsCached("a.bundle", kHashA));
    EXPECT_FALSE(BundleCacheSet::IsCached("a.bundle", kHashB));

    // The default cache cannot be removed. Removing the one chosen for writing makes the default
    // the writing cache again.
    EXPECT_FALSE(BundleCacheSet::RemoveCache(def));
    EXPECT_TRUE(BundleCacheSet::RemoveCache(game));
    EXPECT_EQ(BundleCacheSet::CurrentCacheForWriting(), def);
    EXPECT_EQ(BundleCacheSet::CacheCount(), 1);
}

} // namespace
} // namespace zemra
