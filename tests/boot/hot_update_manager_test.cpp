/*
 * Checks how the boot decides where a file lives: in the package, in the persistent folder or on
 * the CDN. One test runs ids through the transform hook, first by a direct call and then through
 * the catalog system, and the other compares the path and address helpers with the fixture's
 * folders. Each test sets the host before it expects a CDN address, because those addresses begin
 * with it.
 */
#include "zemra/boot/hot_update_manager.h"

#include "boot_cdn.h"
#include "zemra/core/scheduler.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/application.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

class HotUpdateManagerTest : public test::BootCdnTest {};

// Only the id differs between calls. The other constructor arguments are fixed fillers, so a
// different result can only come from the id.
std::string Transform(const std::string &internalId) {
    ResourceLocation location(internalId, "provider", "key", typeid(void), {}, nullptr);
    return HotUpdateManager::Instance()->InternalIdTransformFunc(location);
}

TEST_F(HotUpdateManagerTest, InternalIdsOfCatalogFilesGoToThePersistentCopyAndRemoteBundlesToTheCdn) {
    HotUpdateManager::SetHost("http://cdn/1.0/v1");
    // Names the one bundle that counts as shipped: shipped.bundle keeps its package path, while
    // remote.bundle in the same folder moves to the CDN.
    HotUpdateManager::Instance()->LoadLocalBundle({"shipped.bundle"});
    const std::string persistent = _folders.Persistent();
    struct Case {
        std::string id, expected;
    } cases[] = {
        {PackageFile("addressable/catalog.json"), persistent + "/catalog.json"}, // even when shipped
        {"http://elsewhere/settings.json", persistent + "/settings.json"},
        {"x/catalog.bundle", persistent + "/catalog.bundle"},
        {PackageFile("addressable/remote.bundle"), "http://cdn/1.0/v1/addressable/remote.bundle"},
        {PackageFile("addressable/shipped.bundle"), PackageFile("addressable/shipped.bundle")},
        {"Assets/Prefabs/Hero.prefab", "Assets/Prefabs/Hero.prefab"},
        {"catalog.json.bak", "catalog.json.bak"},
    };
    // The last part of the id decides the first three cases, whatever folder or host stands before
    // it. An id that merely contains such a name, like catalog.json.bak, comes back unchanged.
    for (const auto &c : cases) EXPECT_EQ(Transform(c.id), c.expected) << c.id;
    // Installed as the catalog system's hook.
    ResourceLocation remote(PackageFile("addressable/remote.bundle"), "p", "k", typeid(void), {}, nullptr);
    EXPECT_EQ(CatalogSystem::TransformInternalId(remote), "http://cdn/1.0/v1/addressable/remote.bundle");
}

TEST_F(HotUpdateManagerTest, PathsAndAddressesAreComposedFromTheFolders) {
    auto *manager = HotUpdateManager::Instance();
    EXPECT_NE(manager->SchedulerBehaviour(), nullptr); // added at creation, on the manager's object
    EXPECT_EQ(HotUpdateManager::DownloadDataPath, _folders.Persistent());
    const std::string package = _folders.StreamingAssets();
    EXPECT_EQ(HotUpdateManager::BundleDataPath(), package + "/addressable");
    EXPECT_EQ(HotUpdateManager::GetBundleDataUrl("bundleList.json"), package + "/addressable/bundleList.json");
    EXPECT_EQ(HotUpdateManager::GetPlayerDataURl("hotcode/a.bytes"), package + "/hotcode/a.bytes");
    HotUpdateManager::SetHost("http://cdn/1.0/v1");
    EXPECT_EQ(HotUpdateManager::GetDownloadDataURl("a.txt"), "http://cdn/1.0/v1/a.txt");
    EXPECT_EQ(HotUpdateManager::GetBundleDownloadDataURl("x.bundle"), "http://cdn/1.0/v1/addressable/x.bundle");
    // The persistent path creates its parent folder.
    std::string nested = HotUpdateManager::GetDownloadDataPath("sub/dir/file.bin");
    EXPECT_EQ(nested, _folders.Persistent() + "/sub/dir/file.bin");
    EXPECT_TRUE(std::filesystem::is_directory(_folders.Persistent() + "/sub/dir"));
    // Only the folder is made; the file is left to whoever writes to the returned path.
    EXPECT_FALSE(std::filesystem::exists(nested));
}

} // namespace
} // namespace zemra
