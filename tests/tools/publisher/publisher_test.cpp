// The publisher in process: every bad project is refused with its error before anything in the
// CDN tree or the package folder changes, and the tree it writes holds what the boot reads.
#include "publisher/publisher.h"

#include "support/loopback_server.h"
#include "support/sample_project.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// Every entry under `root` (hidden ones included) with the bytes of the files.
std::map<std::string, std::string> Snapshot(const fs::path &root) {
    // Keyed by path relative to the root, so two snapshots compare equal whatever order the
    // directory iterator used. Folders are entered with a marker, which makes an empty folder left
    // behind show up as a difference.
    std::map<std::string, std::string> entries;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        entries[fs::relative(entry.path(), root).string()] =
            entry.is_regular_file() ? test::ReadFile(entry.path()) : std::string("<folder>");
    return entries;
}

// Gives each test its own project that has already been published once, so refusals can be checked
// against an existing CDN tree and package. Tests edit _project or a copy of it and publish again
// through the helpers.
class PublisherTest : public testing::Test {
public:
    // A fatal failure here keeps the test body from running, so tests may rely on the first
    // publish having succeeded.
    void SetUp() override {
        _project = test::WriteSampleProject(_source.Path());
        ASSERT_TRUE(Publish(_project).ok);
    }
    // Goes through JSON text, so every publish in these tests also passes through the project
    // loader.
    PublishResult Publish(const JsonValue &project, std::optional<fs::path> package = std::nullopt) {
        return PublishText(project.ToJson(), package);
    }
    // Takes raw text so that a test can also publish JSON it has altered by hand. A refusal by the
    // loader is turned into a PublishResult, so callers check one error whether loading or
    // publishing refused the project.
    PublishResult PublishText(const std::string &text, std::optional<fs::path> package = std::nullopt) {
        // Written to the source folder and not under _root, so rewriting the project does not
        // disturb a snapshot of the published trees.
        test::WriteFile(_source / "game.json", text);
        std::string error;
        auto project = PublishProject::Load((_source / "game.json").string(), &error);
        if (!project) {
            PublishResult refused;
            refused.error = error;
            return refused;
        }
        // Without an explicit package folder, the package goes to _root/package, beside the CDN
        // tree.
        PublishOptions options{(_root / "cdn").string(), (package ? *package : _root / "package").string(), {}};
        return Publisher::Publish(*project, options);
    }

    // _source holds the project file and its inputs, _root what publishing writes.
    test::TempDir _source, _root;
    JsonValue _project;
};

// Each case makes one edit to a copy of the published project and expects a refusal that leaves
// everything under _root byte for byte as it was. Three refusals that need more than such an edit
// follow after the loop.
TEST_F(PublisherTest, ABadProjectIsRefusedAndChangesNothing) {
    using Edit = std::function<void(JsonValue &)>;
    // Builds one entry for the project's "files" list; cases that call it capture it by reference.
    auto file = [](const char *source, const char *name) {
        JsonValue entry = JsonValue::NewObject();
        entry.Set("source", source);
        entry.Set("name", name);
        return entry;
    };
    // The error is a fragment that must occur in the result's message, and "what" names the case
    // when an expectation fails.
    struct Case {
        const char *what;
        Edit edit;
        const char *error;
    } cases[] = {
        {"missing input", [](JsonValue &p) { p.At("files").At(0).Set("source", "files/absent.bytes"); },
         "missing input"},
        {"missing code image", [](JsonValue &p) { p.At("code").At("images").At(0) = JsonValue("absent.so"); },
         "missing input"},
        {"colliding persistent names",
         [&](JsonValue &p) { p.At("files").Append(file("files/levels.bytes", "other/levels.bytes")); },
         "config/levels.bytes and other/levels.bytes would share the persistent file levels.bytes"},
        {"a listed file named like the catalog",
         [&](JsonValue &p) { p.At("files").Append(file("files/levels.bytes", "catalog.json")); },
         "would share the persistent file catalog.json"},
        {"a name with ..", [&](JsonValue &p) { p.At("files").Append(file("files/levels.bytes", "a/../b.bytes")); },
         "has an empty, \".\" or \"..\" segment"},
        {"an absolute name", [&](JsonValue &p) { p.At("files").Append(file("files/levels.bytes", "/etc/b.bytes")); },
         "\"/etc/b.bytes\" is an absolute name"},
        {"the update list's own name",
         [&](JsonValue &p) { p.At("files").Append(file("files/levels.bytes", "updateList.json")); },
         "is kept for the update list itself"},
        {"a code image of another mode", [](JsonValue &p) { p.At("code").Set("buildMode", "release"); },
         ", and this project publishes for no sanitizer"},
        {"an unknown key", [](JsonValue &p) { p.Set("hotversion", "h3"); }, "unknown key \"hotversion\""},
        {"an unsafe version name", [](JsonValue &p) { p.Set("hotVersion", "h2/x"); }, "not a safe version name"},
        {"a live version never published", [](JsonValue &p) { p.Set("liveVersion", "h9"); },
         "liveVersion h9 is neither this hot version nor one published"},
        {"a channel given twice", [](JsonValue &p) { p.At("appVersions").Append(p.At("appVersions").At(0)); },
         "channel 32 is given twice"},
        {"a newest version the gate cannot compare",
         [](JsonValue &p) { p.At("appVersions").At(0).Set("Max_ver", "1.x"); }, "is not a dotted version"},
        {"content that fails to build",
         [](JsonValue &p) {
             // The pattern matches no file, so the refusal comes from building the content, and
             // its message has to reach the publish result.
             p.At("content").At("groups").Append(JsonValue::Parse(R"({"name": "empty", "include": ["Nothing/*"]})"));
         },
         "group empty includes no content"},
        {"a game bundle named like a bundle of the boot's content",
         [](JsonValue &p) {
             // The group name gives the bundle name, so a game group called "shared" collides with
             // the boot content's shared.bundle although it belongs to another catalog.
             p.Set("games", JsonValue::Parse(R"([{"name": "G", "catalogVersion": "1", "content": {"folder": "content",
                 "groups": [{"name": "shared", "include": ["Shared/config.txt"]}]}}])"));
         },
         "bundle shared.bundle is built twice"},
        {"two games with one catalog version",
         [](JsonValue &p) {
             // The two games differ only in name. They also share group "g", so the expected text
             // requires the clash of catalog versions to be what is reported.
             JsonValue game = JsonValue::Parse(R"({"name": "G", "catalogVersion": "1", "content": {"folder": "content",
                 "groups": [{"name": "g", "include": ["Shared/config.txt"]}]}})");
             p.Set("games", JsonValue::NewArray());
             p.At("games").Append(game);
             game.Set("name", "H");
             p.At("games").Append(game);
         },
         "catalog version 1 is used by two games"},
        {"the same hot version with other files",
         [](JsonValue &p) {
             // Puts back the version that SetUp published, overriding the h2 set by the loop, and
             // then points one file at another source. A published hot version may not change its
             // contents.
             p.Set("hotVersion", "h1");
             p.At("files").At(1).Set("source", "files/levels.bytes");
         },
         "hot version h1 is already published"},
    };
    // One snapshot serves all cases: as long as each refusal changes nothing, the next case starts
    // from the same state.
    auto before = Snapshot(_root.Path());
    for (const auto &c : cases) {
        JsonValue project = _project;
        // Set before the edit so that a case can override it. Under h1, an edited project could be
        // refused merely because that version is already published.
        project.Set("hotVersion", "h2");
        c.edit(project);
        PublishResult result = Publish(project);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.what << ": " << result.error;
        // Compared inside EXPECT_TRUE, so a mismatch prints the case name and not the bytes of
        // both trees.
        EXPECT_TRUE(Snapshot(_root.Path()) == before) << c.what;
    }

    std::string text = _project.ToJson();
    // Inserts just behind the opening brace, so the object starts with an extra "hotVersion" ahead
    // of the one it already holds. The duplicate has to be made in the text for the loader to see
    // it.
    text.insert(1, R"("hotVersion": "h2", )");
    PublishResult duplicate = PublishText(text);
    EXPECT_NE(duplicate.error.find("the key \"hotVersion\" is given twice in one object"), std::string::npos)
        << duplicate.error;

    test::WriteFile(_root / "elsewhere/own.txt", "someone's file");
    // Taken again because the test itself has just added a file under _root.
    before = Snapshot(_root.Path());
    PublishResult foreign = Publish(_project, _root / "elsewhere");
    EXPECT_NE(foreign.error.find("holds files that no publish wrote"), std::string::npos) << foreign.error;
    // Places the package folder inside the CDN tree, an overlap that is refused.
    PublishResult inside = Publish(_project, _root / "cdn/package");
    EXPECT_NE(inside.error.find("must not hold one another"), std::string::npos) << inside.error;
    EXPECT_TRUE(Snapshot(_root.Path()) == before);
}

TEST_F(PublisherTest, VersionTextsAndListsHaveTheShapesTheBootReads) {
    EXPECT_EQ(test::ReadFile(_root / "cdn/1.0.0/ver.config"), "h1"); // no line break: used verbatim
    auto list = Publisher::ReadUpdateList(test::ReadFile(_root / "cdn/1.0.0/h1/updateList.json"));
    ASSERT_TRUE(list);
    std::vector<std::string> names;
    for (const auto &file : *list) names.push_back(file.fileName);
    // The order is part of the expectation. The list names the settings and catalog files but no
    // bundle, although the CDN tree holds bundles, as checked below.
    EXPECT_EQ(names, (std::vector<std::string>{"core.bytes", "addressable/settings.json", "addressable/catalog.json",
                                               "addressable/catalog.hash", "config/levels.bytes", "docs/notes.txt"}));
    auto bundles = JsonValue::Parse(test::ReadFile(_root / "package/addressable/bundleList.json"));
    ASSERT_EQ(bundles.Count(), 1u);
    EXPECT_EQ(bundles.At(0).AsString(), "shared.bundle");
    EXPECT_TRUE(fs::exists(_root / "package/addressable/shared.bundle"));
    EXPECT_TRUE(fs::exists(_root / "cdn/1.0.0/h1/addressable/pack_loadondemand_1.bundle"));
    // A bundle that ships in the package is not copied to the CDN tree as well.
    EXPECT_FALSE(fs::exists(_root / "cdn/1.0.0/h1/addressable/shared.bundle"));
    auto versions = JsonValue::Parse(test::ReadFile(_root / "cdn/ForServer/appversion.json"));
    EXPECT_EQ(versions.At(0).At("Max_ver").AsString(), "1.2.0");
    EXPECT_EQ(versions.At(0).At("channel").ToInt32(), 32);
}

// Temporary names end in the id of the process that made them. A later publish removes the ones
// whose process is gone and keeps those of a running process, as well as names it does not
// recognise.
TEST_F(PublisherTest, LeftoversOfAPublishThatDiedAreRemoved) {
    pid_t gone = 0;
    char *const argv[] = {const_cast<char *>("true"), nullptr};
    // Runs a program that exits at once, to obtain the id of a process that really existed. The
    // call returns zero on success and an error number otherwise.
    ASSERT_EQ(posix_spawnp(&gone, "true", nullptr, nullptr, argv, environ), 0);
    // The child has to be reaped: until then it remains as a zombie and its id still counts as an
    // existing process.
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // The test's own process serves as the one that is still running.
    const std::string dead = "-" + std::to_string(gone), alive = "-" + std::to_string(getpid());
    for (const auto &name : {"cdn/1.0.0/.h7.publishing" + dead, "cdn/1.0.0/.h7.content" + dead, ".package.old" + dead,
                             "cdn/1.0.0/.h7.publishing" + alive, "cdn/1.0.0/.h7.keep" + dead})
        test::WriteFile(_root / name / "file", "x");
    // The leftovers belong to h7 while h2 is published, so the removal is not limited to the
    // version being written.
    _project.Set("hotVersion", "h2");
    ASSERT_TRUE(Publish(_project).ok);
    EXPECT_FALSE(fs::exists(_root / ("cdn/1.0.0/.h7.publishing" + dead)));
    EXPECT_FALSE(fs::exists(_root / ("cdn/1.0.0/.h7.content" + dead)));
    EXPECT_FALSE(fs::exists(_root / (".package.old" + dead)));
    EXPECT_TRUE(fs::exists(_root / ("cdn/1.0.0/.h7.publishing" + alive))); // still being written
    EXPECT_TRUE(fs::exists(_root / ("cdn/1.0.0/.h7.keep" + dead)));        // not a name of ours
}

// Follows a game's content all the way: published, served over loopback HTTP, fetched by the
// updater and finally loaded as an asset.
TEST_F(PublisherTest, AGamesContentReachesTheAssetUpdater) {
    test::WriteFile(_source / "shooter/Items/a.txt", "item a");
    test::WriteFile(_source / "shooter/Local/b.txt", "local b");
    _project.Set("hotVersion", "h2");
    // The group marked remote ends up in the CDN tree; the one without the mark goes into the
    // package and its bundle list.
    _project.Set("games", JsonValue::Parse(R"([{"name": "Shooter", "catalogVersion": "7", "gameVersion": "1.2",
        "labels": ["items"], "content": {"folder": "shooter", "groups": [
            {"name": "shooter_items", "include": ["Items/*"], "remote": true, "labels": ["items"]},
            {"name": "shooter_local", "include": ["Local/*"]}]}}])"));
    PublishResult result = Publish(_project);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.games, 1u);
    const fs::path hot = _root / "cdn/1.0.0/h2";
    // The catalog version in this file also appears in the names of the catalog files: "7" goes
    // with catalog_7.json and catalog_7.hash.
    EXPECT_EQ(test::ReadFile(hot / "games/Android/version.json"),
              R"({"Shooter":{"game_version":"1.2","catalog_version":"7","labels":["items"]}})");
    EXPECT_EQ(test::ReadFile(hot / "games/Android/catalog_7.hash"),
              Md5::Hex(test::ReadFile(hot / "games/Android/catalog_7.json")));
    EXPECT_TRUE(fs::exists(hot / "addressable/shooter_items.bundle"));
    EXPECT_TRUE(fs::exists(_root / "package/addressable/shooter_local.bundle"));
    EXPECT_NE(test::ReadFile(_root / "package/addressable/bundleList.json").find("\"shooter_local.bundle\""),
              std::string::npos);

    test::LoopbackServer server;
    // The CDN folder is the server's root, so /1.0.0/h2/addressable is answered from
    // cdn/1.0.0/h2/addressable.
    server.ServeFolder(_root / "cdn");
    // These values fill the placeholders in the published files and are set before initialization.
    // "{StreamingAssets}/addressable/catalog.json" then lies in the package folder, and
    // "{RemoteLoadPath}/shooter_items.bundle" becomes an address on the loopback server.
    CatalogPaths::Set("StreamingAssets", (_root / "package").string());
    CatalogPaths::Set("Persistent", (_root / "device").string());
    CatalogPaths::Set("RemoteLoadPath", server.Url("/1.0.0/h2/addressable"));
    OperationHandle init = AssetManager::Initialize("Native");
    ASSERT_TRUE(test::StepUntil([&] { return init.IsDone(); }));
    AssetUpdater::Config config;
    config.VersionUrl = server.Url("/1.0.0/h2/games");
    config.GameName = "Shooter";
    config.Callback = [](AssetUpdater::Status) { return true; };
    AssetManager::UpdateContents(config, nullptr);
    // The condition also drives the asset manager, once per frame. It ends on the error statuses
    // too, so a failed update is reported at once instead of after the full time limit.
    ASSERT_TRUE(test::StepUntil([] {
        AssetManager::Update();
        auto status = AssetManager::Updater().CurrentStatus();
        return status == AssetUpdater::Status::UpdateSucceed || status == AssetUpdater::Status::UpdateFailed ||
               status == AssetUpdater::Status::CatalogError || status == AssetUpdater::Status::CheckVersionError;
    }));
    ASSERT_EQ(AssetManager::Updater().CurrentStatus(), AssetUpdater::Status::UpdateSucceed);
    EXPECT_EQ(AssetManager::Updater().GameVersion, "1.2");
    // Checked before the asset is loaded, so this single request was made by the update and not by
    // the load below.
    EXPECT_EQ(server.RequestCount("/1.0.0/h2/addressable/shooter_items.bundle"), 1);
    // The key is the path inside the game's own content folder, without "shooter/".
    auto request = AssetManager::LoadAsset<TextAsset>("Items/a.txt");
    ASSERT_TRUE(test::StepUntil([&] {
        AssetManager::Update();
        return request->IsDone();
    }));
    ASSERT_TRUE(request->Succeed()) << request->Error();
    EXPECT_EQ(request->ResultAs<TextAsset>()->Text(), "item a");
}

} // namespace
} // namespace zemra
