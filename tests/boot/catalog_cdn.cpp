/*
 * Extends the CDN fixture with a small game put together by the real publisher, for tests of the
 * catalog stage. PublishGame writes the content, describes its groups, publishes to the CDN and
 * package folders, and records the hot version and the expected download size. The stage helpers
 * then run the requests, and BundleRequests shows what was fetched from the server.
 */
#include "catalog_cdn.h"

#include "publisher/publisher.h"
#include "support/sample_project.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_catalog_request.h"
#include "zemra/platform/engine/files.h"

namespace zemra::test {

void CatalogCdnTest::SetUp() { BootCdnTest::SetUp(); }

void CatalogCdnTest::PublishGame(const std::string &hot, int remoteBundles, int packBytes) {
    namespace fs = std::filesystem;
    _hot = hot;
    fs::path content = _project / "content";
    // Clears content from an earlier call, so publishing again with fewer bundles leaves no stray
    // folders behind.
    fs::remove_all(content);
    JsonValue groups = JsonValue::NewArray();
    // Appends one group to the array. Optional fields are written only when they apply, so a pack
    // of 0 means the group is not on demand.
    auto group = [&](const std::string &name, const std::string &folder, bool remote, int pack,
                     std::vector<std::string> dependsOn) {
        JsonValue g = JsonValue::NewObject();
        g.Set("name", name);
        JsonValue include = JsonValue::NewArray();
        include.Append(folder + "/*");
        g.Set("include", std::move(include));
        if (remote) g.Set("remote", true);
        if (pack > 0) g.Set("onDemandPack", pack);
        if (!dependsOn.empty()) {
            JsonValue deps = JsonValue::NewArray();
            for (auto &d : dependsOn) deps.Append(d);
            g.Set("dependsOn", std::move(deps));
        }
        groups.Append(std::move(g));
    };
    _remoteBytes = 0;
    WriteFile(content / "Local/boot.txt", "shipped with the app");
    group("local", "Local", false, 0, {});
    WriteFile(content / "Shared/shared.txt", std::string(700, 's'));
    group("shared", "Shared", true, 0, {});
    for (int i = 0; i < remoteBundles; ++i) {
        std::string folder = "R" + std::to_string(i);
        // Sizes and letters differ by bundle: for i = 1, three files of 1100 bytes filled with
        // 'b'.
        for (int k = 0; k < 3; ++k)
            WriteFile(content / folder / ("a" + std::to_string(k) + ".txt"), std::string(1000 + 100 * i, char('a' + i)));
        group("r" + std::to_string(i), folder, true, 0, {"shared"});
    }
    for (int pack : {1, 2}) {
        std::string folder = "Pack" + std::to_string(pack);
        // Pack 2 is twice as large as pack 1: with packBytes 1000 the big files take 1000 and 2000
        // bytes.
        WriteFile(content / folder / "big.bytes", std::string(size_t(packBytes * pack), 'p'));
        WriteFile(content / folder / "small.bytes", std::string(300, 'q'));
        group("p" + std::to_string(pack), folder, true, pack, {"shared"});
    }
    JsonValue description = JsonValue::NewObject();
    description.Set("folder", "content");
    // Moves the array away, so the group lambda must not be called after this point.
    description.Set("groups", std::move(groups));
    JsonValue project = JsonValue::NewObject();
    project.Set("version", "1.0");
    project.Set("hotVersion", hot);
    project.Set("content", std::move(description));
    std::string error;
    auto loaded = PublishProject::Load(WriteProject(_project.Path(), project).string(), &error);
    ASSERT_TRUE(loaded) << error;
    PublishOptions options;
    options.out = _cdn.Path().string();
    options.package = _folders.StreamingAssets();
    auto result = Publisher::Publish(*loaded, options);
    ASSERT_TRUE(result.ok) << result.error;
    // As after a hot update: the package's copies are old, so the first stage downloads them.
    for (const char *name : {"settings.json", "catalog.json", "catalog.hash"})
        fs::remove(fs::path(_folders.StreamingAssets()) / "addressable" / name);
    // Counts the published bundle files, not the source text. The on-demand packs are left out, so
    // _remoteBytes covers only the r bundles and the shared one. file_size throws if a bundle is
    // missing, which also exposes a wrong name from BundleOf.
    for (int i = 0; i < remoteBundles; ++i)
        _remoteBytes += int64_t(fs::file_size(CdnBundlePath(BundleOf("r" + std::to_string(i)))));
    _remoteBytes += int64_t(fs::file_size(CdnBundlePath(BundleOf("shared"))));
}

// On-demand groups get their pack number in the file name: "p1" becomes
// "p1_loadondemand_1.bundle", while "r0" becomes "r0.bundle". The test relies on the two-character
// names used by PublishGame.
std::string CatalogCdnTest::BundleOf(const std::string &group) const {
    if (group.size() == 2 && group[0] == 'p') return group + "_loadondemand_" + group.substr(1) + ".bundle";
    return group + ".bundle";
}

// Uses the version from the latest PublishGame, so that has to run first.
std::string CatalogCdnTest::CdnBundlePath(const std::string &bundle) const {
    return (VersionDir(_hot) / "addressable" / bundle).string();
}

// Counts requests, not distinct bundles, so fetching one bundle twice adds 2.
int CatalogCdnTest::BundleRequests() const {
    int count = 0;
    for (const auto &request : _server.Requests())
        if (request.path.ends_with(".bundle")) ++count;
    return count;
}

std::shared_ptr<Request> CatalogCdnTest::RunStages() {
    auto first = RunFirstStage();
    // EXPECT is used because ASSERT cannot return from a function with a return value; the catalog
    // stage therefore runs even after a failed first stage.
    EXPECT_EQ(first->result(), Request::Result::Success) << first->error();
    return RunCatalogStage();
}

std::shared_ptr<Request> CatalogCdnTest::RunCatalogStage() {
    auto request = HotUpdateManager::Instance()->InitializeCatalogRequestAsync(_user, nullptr);
    Run(request);
    return request;
}

} // namespace zemra::test
