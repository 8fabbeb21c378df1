/*
 * Builds a small catalog by hand and checks how a ResourceLocator turns it into keys, locations
 * and shared bundle dependencies, and how CatalogSystem sums the download size of such locations.
 * The fixture sets the path placeholders before each test, because the bundle ids in the catalog
 * are expanded through CatalogPaths. Nothing is fetched: the remote root is a loopback URL, and
 * the one cached bundle is a file that the size test commits itself. The last test exercises
 * placeholder expansion alone.
 */
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/sprite.h"
#include "zemra/platform/catalog/text_asset.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

CatalogFile SampleCatalog() {
    CatalogFile f;
    // The sizes differ so that a sum shows which bundles were counted: 100 + 40 is both remote
    // ones, 147 would include the packaged one. The size test later commits a file under the same
    // 32-character string as shared.bundle has here.
    f.bundles = {{"ui.bundle", "{Remote}/ui.bundle", 100, std::string(32, 'a')},
                 {"shared.bundle", "{Remote}/shared.bundle", 40, std::string(32, 'b')},
                 {"local.bundle", "{StreamingAssets}/addressable/local.bundle", 7, std::string(32, 'c')}};
    f.entries = {{"UI/a.png", "UI/a.png", "BundledAsset", "Texture2D", {"ui.bundle", "shared.bundle"}},
                 {"UI/a.sprite", "UI/a.sprite", "BundledAsset", "Sprite", {"ui.bundle", "shared.bundle"}},
                 {"UI/t.txt", "UI/t.txt", "BundledAsset", "TextAsset", {"shared.bundle"}},
                 {"L/x.txt", "L/x.txt", "BundledAsset", "TextAsset", {"local.bundle"}}};
    // The label covers entries of two types, so a type filter on it has something to leave out.
    f.labels = {{"ui", {"UI/a.png", "UI/t.txt"}}};
    return f;
}

class ResourceLocatorTest : public testing::Test {
protected:
    void SetUp() override {
        CatalogPaths::Set("Remote", "http://127.0.0.1:1/addressable");
        CatalogPaths::Set("StreamingAssets", (_dir / "package").string());
        CatalogPaths::Set("Persistent", (_dir / "persistent").string());
    }
    test::TempDir _dir;
};

TEST_F(ResourceLocatorTest, KeysComeInCatalogOrderWithLabelsAndBundleNames) {
    ResourceLocator locator("Native", SampleCatalog());
    EXPECT_EQ(locator.LocatorId(), "Native");
    // Entries come first, then labels, then bundle names, each group in the order of the catalog.
    EXPECT_EQ(locator.Keys(), (std::vector<std::string>{"UI/a.png", "UI/a.sprite", "UI/t.txt", "L/x.txt", "ui",
                                                        "ui.bundle", "shared.bundle", "local.bundle"}));
    CatalogFile noBundleKeys = SampleCatalog();
    noBundleKeys.bundleKeys = false;
    // Without the three bundle names, the four entries and the one label remain.
    EXPECT_EQ(ResourceLocator("n", noBundleKeys).Keys().size(), 5u);
}

TEST_F(ResourceLocatorTest, LocatesByTypeLabelAndBundleName) {
    ResourceLocator locator("Native", SampleCatalog());
    std::vector<LocationPtr> out;
    ASSERT_TRUE(locator.Locate("UI/a.png", std::nullopt, out));
    ASSERT_EQ(out.size(), 1u);
    // Bound to an element of out, so its checks have to come before the next Locate replaces the
    // contents of the vector.
    const auto &png = *out[0];
    EXPECT_EQ(png.PrimaryKey(), "UI/a.png");
    EXPECT_EQ(png.ResourceType(), std::type_index(typeid(Texture2D)));
    ASSERT_TRUE(png.HasDependencies());
    EXPECT_EQ(png.Dependencies()[0]->InternalId(), "http://127.0.0.1:1/addressable/ui.bundle");
    EXPECT_EQ(png.Dependencies()[0]->Data()->bundleName, "ui.bundle");

    // A base type matches too: the entry is a Texture2D and the request is for Texture. The Sprite
    // request fails because the sprite is a separate entry under its own key, and the failed call
    // also empties out of the earlier result.
    EXPECT_TRUE(locator.Locate("UI/a.png", std::type_index(typeid(Texture)), out));
    EXPECT_FALSE(locator.Locate("UI/a.png", std::type_index(typeid(Sprite)), out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(locator.Locate("nope", std::nullopt, out));

    ASSERT_TRUE(locator.Locate("ui", std::nullopt, out));
    EXPECT_EQ(out.size(), 2u);
    // The unfiltered call left UI/a.png at index 0, so finding UI/t.txt there shows that the
    // vector is refilled and not appended to.
    ASSERT_TRUE(locator.Locate("ui", std::type_index(typeid(TextAsset)), out));
    EXPECT_EQ(out[0]->PrimaryKey(), "UI/t.txt");

    ASSERT_TRUE(locator.Locate("shared.bundle", std::nullopt, out));
    EXPECT_TRUE(out[0]->IsBundle());
    EXPECT_FALSE(out[0]->HasDependencies());
}

TEST_F(ResourceLocatorTest, ABundleIsOneLocationForEveryEntryThatNeedsIt) {
    ResourceLocator locator("Native", SampleCatalog());
    std::vector<LocationPtr> a, t;
    locator.Locate("UI/a.png", std::nullopt, a);
    locator.Locate("UI/t.txt", std::nullopt, t);
    // Dependencies follow the order of the entry's bundle list, so shared.bundle is at index 1 for
    // the texture and at index 0 for the text.
    EXPECT_EQ(a[0]->Dependencies()[1], t[0]->Dependencies()[0]);
    EXPECT_EQ(locator.BundleLocation("shared.bundle"), t[0]->Dependencies()[0]);
}

TEST_F(ResourceLocatorTest, DownloadSizeCountsRemoteBundlesNotYetCachedOnce) {
    CatalogSystem::AddResourceLocator(std::make_shared<ResourceLocator>("Native", SampleCatalog()));
    std::vector<LocationPtr> png, text, local;
    ASSERT_TRUE(CatalogSystem::Locate("UI/a.png", std::nullopt, png));
    CatalogSystem::Locate("UI/t.txt", std::nullopt, text);
    CatalogSystem::Locate("L/x.txt", std::nullopt, local);
    EXPECT_EQ(CatalogSystem::GetDownloadSize(*png[0]), 140);
    EXPECT_EQ(CatalogSystem::GetDownloadSize(*local[0]), 0); // a plain path is in the package
    // Adding up per location would give 140 + 40 + 7 = 187. The shared 40 counts once and the
    // packaged 7 not at all, which leaves 140.
    EXPECT_EQ(CatalogSystem::GetDownloadSize({png[0], text[0], local[0]}), 140);

    // Cached versions count 0; another version of the same bundle does not count as cached.
    auto cache = BundleCacheSet::DefaultCache();
    EXPECT_EQ(cache->Path(), (_dir / "persistent" / "BundleCache").string());
    // A bundle enters the cache in three steps: ask for a temporary path, write the file there,
    // then commit it under its name and version. An empty path or a non-empty Commit result means
    // failure.
    std::string error, tmp = cache->TemporaryPath("shared.bundle", &error);
    ASSERT_FALSE(tmp.empty()) << error;
    test::WriteFile(tmp, "x");
    ASSERT_EQ(cache->Commit(tmp, "shared.bundle", std::string(32, 'b')), "");
    // The committed version equals the one in the catalog, so the 40 of shared.bundle drop out and
    // the 100 of ui.bundle remain.
    EXPECT_EQ(CatalogSystem::GetDownloadSize({png[0], text[0]}), 100);
    EXPECT_EQ(png[0]->Dependencies()[1]->Data()->ComputeSize(*png[0]->Dependencies()[1]), 0);

    // The transform decides what is local: sent to a plain path, nothing is to download.
    CatalogSystem::SetInternalIdTransformFunc([](const ResourceLocation &l) { return "/pkg/" + l.PrimaryKey(); });
    // The ui.bundle is still not cached and would count 100, but its id is now "/pkg/ui.bundle",
    // which is not a URL.
    EXPECT_EQ(CatalogSystem::GetDownloadSize(*png[0]), 0);
    CatalogSystem::ClearResourceLocators();
    EXPECT_FALSE(CatalogSystem::Locate("UI/a.png", std::nullopt, png));
}

TEST(CatalogPathsTest, ExpandsKnownPlaceholdersOnly) {
    CatalogPaths::Set("StreamingAssets", "/pkg");
    EXPECT_EQ(CatalogPaths::Expand("{StreamingAssets}/addressable/a.bundle"), "/pkg/addressable/a.bundle");
    // An unknown name keeps its braces, and an opening brace without a partner is copied as it
    // stands; neither is an error.
    EXPECT_EQ(CatalogPaths::Expand("{Unknown}/a{"), "{Unknown}/a{");
    EXPECT_EQ(CatalogPaths::Expand("plain"), "plain");
}

} // namespace
} // namespace zemra
