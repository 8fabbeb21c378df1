/*
 * Runs the content builder on a small sample tree in a temporary folder and checks the files it
 * writes against one another: hashes and sizes in the catalog against the bytes on disk, and an
 * asset read back out of a bundle. Content or groups that cannot be built must fail with a message
 * naming the cause. The path patterns that groups use to pick content are checked on their own,
 * from a table of pattern, path and expected answer.
 */
#include "content-builder/content_builder.h"

#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/bundle_reader.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

#include "support/content_tree.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. When
// parsing fails, the failure is recorded and an empty description keeps the test running.
ContentDescription Describe(const std::string &json) {
    std::string error;
    auto d = ContentDescription::Parse(json, &error);
    EXPECT_TRUE(d) << error;
    return d.value_or(ContentDescription{});
}

TEST(ContentBuilderTest, BuildsBundlesCatalogAndPackageFiles) {
    test::TempDir dir;
    auto description = Describe(test::WriteSampleContent(dir / "content"));
    auto result = ContentBuilder::Build((dir / "content").string(), description, (dir / "out").string());
    ASSERT_TRUE(result.succeeded) << result.error;
    // Local bundles ship in the package folder and remote ones go to the CDN tree. The order of
    // both lists is compared too.
    EXPECT_EQ(result.localBundles, (std::vector<std::string>{"shared.bundle"}));
    EXPECT_EQ(result.remoteBundles,
              (std::vector<std::string>{"ui_main.bundle", "scenes.bundle", "pack_loadondemand_1.bundle"}));

    fs::path package = dir / "out" / "package" / "addressable", cdn = dir / "out" / "cdn" / "addressable";
    for (const char *f : {"catalog.json", "catalog.hash", "settings.json", "bundleList.json", "shared.bundle"})
        EXPECT_TRUE(fs::exists(package / f)) << f;
    for (const char *f : {"catalog.json", "catalog.hash", "ui_main.bundle", "pack_loadondemand_1.bundle"})
        EXPECT_TRUE(fs::exists(cdn / f)) << f;
    EXPECT_FALSE(fs::exists(package / "ui_main.bundle"));
    EXPECT_EQ(test::ReadFile(package / "bundleList.json"), R"(["shared.bundle"])");
    EXPECT_EQ(test::ReadFile(package / "settings.json"),
              R"({"catalogs":["{StreamingAssets}/addressable/catalog.json"]})");
    std::string catalogText = test::ReadFile(package / "catalog.json");
    // The hash file holds the MD5 of the exact catalog text, so any change to how the catalog is
    // serialized changes both files together.
    EXPECT_EQ(test::ReadFile(package / "catalog.hash"), Md5::Hex(catalogText));

    // The written catalog parses and describes the bundles as written.
    std::string error;
    auto catalog = CatalogFile::Parse(catalogText, "catalog.json", &error);
    ASSERT_TRUE(catalog) << error;
    for (const auto &b : catalog->bundles) {
        // The prefix of the internal id tells which tree holds the bundle: "{StreamingAssets}..."
        // is looked up in the package, anything else in the CDN tree.
        fs::path file = (b.internalId.starts_with("{StreamingAssets}") ? package : cdn) / b.name;
        std::string bytes = test::ReadFile(file);
        EXPECT_EQ(b.size, int64_t(bytes.size())) << b.name;
        EXPECT_EQ(b.hash, Md5::Hex(bytes)) << b.name;
    }
    EXPECT_EQ(catalog->bundles[0].internalId, "{RemoteLoadPath}/ui_main.bundle");
    // These point into catalog->entries, so the catalog has to outlive them.
    const CatalogEntry *sprite = nullptr;
    const CatalogEntry *launch = nullptr;
    for (const auto &e : catalog->entries) {
        if (e.key == "UI/Main/icon.sprite") sprite = &e;
        if (e.key == "Launch") launch = &e;
    }
    // Fatal, because both pointers are dereferenced below and stay null when a key is absent.
    ASSERT_TRUE(sprite && launch);
    EXPECT_EQ(sprite->kind, "Sprite");
    EXPECT_EQ(sprite->bundles, (std::vector<std::string>{"ui_main.bundle", "shared.bundle"}));
    EXPECT_EQ(launch->kind, "Scene");
    std::vector<std::string> labelNames;
    for (const auto &[name, keys] : catalog->labels) labelNames.push_back(name);
    // The expected order is by byte value, which puts upper case before lower case: "UI/Main"
    // comes before "pack1".
    EXPECT_EQ(labelNames, (std::vector<std::string>{"Audio", "UI/Main", "pack1", "shared", "ui"}));

    // Bundles hold the assets under their keys.
    auto reader = BundleReader::Open((cdn / "ui_main.bundle").string(), &error);
    ASSERT_TRUE(reader) << error;
    // The bundle takes over the reader, which must not be used after this line.
    AssetBundle bundle("ui_main.bundle", std::move(reader));
    auto desc = bundle.LoadAsset<TextAsset>("UI/Main/Main_fui.bytes", &error);
    ASSERT_TRUE(desc) << error;
    EXPECT_EQ(desc->Text(), "main package description");
}

TEST(ContentBuilderTest, BadContentOrDescriptionFailsWithTheReason) {
    test::TempDir dir;
    test::WriteSampleContent(dir / "content");
    test::WriteFile(dir / "content" / "Bad" / "broken.png", "not a png");
    test::WriteFile(dir / "content" / "Odd" / "file.xyz", "?");
    // Each description has to parse, since Describe records a failure otherwise; the reason is
    // then expected from Build. It is only a fragment of the error, searched for anywhere in the
    // text.
    struct Case {
        std::string description;
        const char *reason;
    };
    // In the case with two addresses, both files are mapped to "k", so the clash is between keys
    // and not paths. In the last case the sprite is included without the atlas image it needs.
    Case cases[] = {
        {R"({"groups": [{"name": "b", "include": ["Bad/*"]}]})", "Bad/broken.png: Bad Texture2D asset"},
        {R"({"groups": [{"name": "o", "include": ["Odd/*"]}]})", "no asset kind for Odd/file.xyz"},
        {R"({"groups": [{"name": "e", "include": ["Nothing/*"]}]})", "group e includes no content"},
        {R"({"groups": [{"name": "../x", "include": ["UI/**"]}]})", "bad group name \"../x\""},
        {R"({"groups": [{"name": "a", "include": ["UI/**"], "dependsOn": ["zz"]}]})", "depends on unknown group zz"},
        {R"({"groups": [{"name": "a", "include": ["UI/**"]}, {"name": "a", "include": ["Shared/*"]}]})",
         "group a appears twice"},
        {R"({"groups": [{"name": "a", "include": ["Shared/*"], "addresses": {"Shared/config.txt": "k",
            "Shared/plain.mat": "k"}}]})",
         "key k is used twice"},
        {R"({"groups": [{"name": "s", "include": ["UI/Main/icon.sprite"]}]})",
         "no asset UI/Main/Main_atlas0.png in group s"},
    };
    for (const auto &c : cases) {
        auto result =
            ContentBuilder::Build((dir / "content").string(), Describe(c.description), (dir / "out").string());
        EXPECT_FALSE(result.succeeded) << c.description;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
    }
    std::string error;
    // This group is refused by the parser itself, so Parse is called directly instead of through
    // Describe.
    EXPECT_FALSE(ContentDescription::Parse(R"({"groups": [{"include": []}]})", &error));
    EXPECT_NE(error.find("Bad content description: "), std::string::npos);
}

TEST(ContentBuilderTest, PatternsMatchSegmentsAndTrees) {
    struct {
        const char *pattern;
        const char *path;
        bool match;
    } table[] = {
        {"UI/*", "UI/a.png", true},
        {"UI/*", "UI/Main/a.png", false},
        {"UI/**", "UI/Main/a.png", true},
        {"**/*.png", "a.png", true},
        {"**/*.png", "x/y/a.png", true},
        {"*.png", "x/a.png", false},
        {"a?.txt", "ab.txt", true},
        {"a?.txt", "a/.txt", false},
        {"Scenes/*.scene", "Scenes/L.scene", true},
        {"exact.txt", "exact.txt", true},
        {"exact.txt", "exact.txt2", false},
    };
    for (const auto &row : table)
        EXPECT_EQ(ContentBuilder::Matches(row.pattern, row.path), row.match) << row.pattern << " " << row.path;
}

} // namespace
} // namespace zemra
