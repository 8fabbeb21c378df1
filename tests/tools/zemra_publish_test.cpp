// Publishes the sample project with the built zemra-publish, serves the tree with the loopback
// server and updates an empty device folder with zemra-update, as a game team would.
#include "publisher/publisher.h"

#include "support/loopback_server.h"
#include "support/program_run.h"
#include "support/sample_project.h"
#include "support/temp_dir.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

namespace zemra {
namespace {

namespace fs = std::filesystem;
using test::Quoted;

// Every file under `root` by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path &root) {
    // The map sorts by path, so two trees compare with == whatever order the directory iterator
    // gave. Folders are not recorded, so an empty one goes unnoticed.
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = test::ReadFile(entry.path());
    return files;
}

// A newline at the end of the text does not add an empty last line.
std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Gives each test its own source, CDN, package and device folders, its own server and a project it
// may change. Publish reads the source folder and writes the CDN and package trees; Update sees
// the CDN only through the server, so a test has to publish and call ServeFolder before it
// updates.
class ZemraPublishTest : public testing::Test {
public:
    void SetUp() override { _project = test::WriteSampleProject(_source.Path()); }

    // The project is written out anew on each call, so a change made with _project.Set takes
    // effect at the next Publish.
    test::ProgramRun Publish(const fs::path &out, const fs::path &package) {
        return test::RunProgram("zemra-publish", Quoted(test::WriteProject(_source.Path(), _project)) + " --out " +
                                                     Quoted(out) + " --package " + Quoted(package));
    }
    // The shipped package is _package in each run, and `extra` is appended as it stands, so it may
    // hold several options.
    test::ProgramRun Update(const fs::path &data, const std::string &extra = "") {
        return test::RunProgram("zemra-update", "--cdn " + _server.Url("/") + " --version 1.0.0 --package " +
                                                    Quoted(_package.Path()) + " --data " + Quoted(data) + " --code " +
                                                    extra);
    }
    // Every listed file of the live version is in `data` under its persistent name with its MD5.
    void ExpectListedFilesIn(const fs::path &data, const std::string &hotVersion) {
        // The list is read from the published tree, not from the device, so the device is judged
        // by what was published. A failed ASSERT leaves only this method; the calling test goes
        // on.
        auto list = Publisher::ReadUpdateList(test::ReadFile(_cdn / ("1.0.0/" + hotVersion + "/updateList.json")));
        ASSERT_TRUE(list);
        ASSERT_FALSE(list->empty());
        for (const auto &file : *list) {
            // Only the last part of the listed name counts on the device: docs/notes.txt is looked
            // for as notes.txt directly under `data`.
            fs::path copy = data / fs::path(file.fileName).filename();
            ASSERT_TRUE(fs::exists(copy)) << file.fileName;
            EXPECT_EQ(Md5::Hex(test::ReadFile(copy)), file.hash) << file.fileName;
            EXPECT_EQ(fs::file_size(copy), file.size) << file.fileName;
        }
    }

    test::TempDir _source, _cdn, _package, _device;
    test::LoopbackServer _server;
    JsonValue _project;
};

TEST_F(ZemraPublishTest, APublishedTreeUpdatesAnEmptyDeviceFolderAndLoadsTheCode) {
    auto published = Publish(_cdn.Path(), _package.Path());
    ASSERT_EQ(published.status, 0) << published.output;
    EXPECT_NE(published.output.find("published 1.0.0/h1"), std::string::npos) << published.output;
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/ver.config"), "h1");
    EXPECT_TRUE(fs::exists(_cdn / "ForServer/appversion.json"));
    EXPECT_TRUE(fs::exists(_package / "addressable/bundleList.json"));
    EXPECT_FALSE(fs::exists(_package / "docs/notes.txt")); // not shipped
    _server.ServeFolder(_cdn.Path());

    auto updated = Update(_device.Path(), "--app-version 1.1.0");
    ASSERT_EQ(updated.status, 0) << updated.output;
    EXPECT_NE(updated.output.find("加载dll TestGood.so"), std::string::npos) << updated.output;
    EXPECT_NE(updated.output.find("InitializeCodeRequest Success"), std::string::npos) << updated.output;
    EXPECT_NE(updated.output.find("verdict SkpVersion"), std::string::npos) << updated.output;
    ExpectListedFilesIn(_device.Path(), "h1");
    // The CDN-only file was downloaded, the shipped ones were copied from the package.
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/docs/notes.txt"), 1);
    EXPECT_EQ(_server.RequestCount("/1.0.0/h1/core.bytes"), 0);
}

TEST_F(ZemraPublishTest, ASecondHotVersionChangesOnlyTheChangedFile) {
    ASSERT_EQ(Publish(_cdn.Path(), _package.Path()).status, 0);
    _server.ServeFolder(_cdn.Path());
    ASSERT_EQ(Update(_device.Path()).status, 0);
    // Taken now because the second publish writes to the same package folder.
    auto firstPackage = Tree(_package.Path());

    // The new text and the new hot version go together: h1 stays in the CDN tree, and the
    // publisher reports its differences against it.
    test::WriteFile(_source / "files/docs/notes.txt", "release notes, second edition\n");
    _project.Set("hotVersion", "h2");
    auto second = Publish(_cdn.Path(), _package.Path());
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("files against h1: 1 changed, 0 added, 0 removed\n    ~ docs/notes.txt"),
              std::string::npos)
        << second.output;
    EXPECT_NE(second.output.find("bundles against h1: 0 changed, 0 added, 0 removed"), std::string::npos);
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/ver.config"), "h2");

    auto h1 = Tree(_cdn / "1.0.0/h1"), h2 = Tree(_cdn / "1.0.0/h2");
    // The sizes are compared before h2[name] is used, because that lookup inserts an empty entry
    // for a missing name. Equal sizes and a match for each h1 name leave no room for an extra file
    // in h2.
    ASSERT_EQ(h1.size(), h2.size());
    for (const auto &[name, bytes] : h1)
        if (name != "updateList.json" && name != "docs/notes.txt") {
            EXPECT_TRUE(h2[name] == bytes) << name;
        }
    auto before = Lines(h1["updateList.json"]), after = Lines(h2["updateList.json"]);
    ASSERT_EQ(before.size(), after.size());
    // The two conditions must agree on each line: a line without docs/notes.txt has to be the same
    // in both lists, and a line with it has to differ. This needs the list to keep one file's
    // entry on one line.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i] == after[i], before[i].find("docs/notes.txt") == std::string::npos) << before[i];
    EXPECT_TRUE(Tree(_package.Path()) == firstPackage); // the changed file is not shipped

    // The server's request log keeps growing, so the count taken here marks where the second
    // update starts. The loop below begins at that index.
    int before_requests = _server.RequestCount();
    auto again = Update(_device.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    ExpectListedFilesIn(_device.Path(), "h2");
    std::vector<std::string> downloads;
    auto requests = _server.Requests();
    // The list itself has to be fetched again, so it is left out. What remains are the files
    // downloaded from h2, and the unchanged ones must not be among them.
    for (size_t i = static_cast<size_t>(before_requests); i < requests.size(); ++i)
        if (requests[i].path.starts_with("/1.0.0/h2/") && requests[i].path != "/1.0.0/h2/updateList.json")
            downloads.push_back(requests[i].path);
    EXPECT_EQ(downloads, std::vector<std::string>{"/1.0.0/h2/docs/notes.txt"});
}

TEST_F(ZemraPublishTest, TheSameInputsGiveTheSameBytes) {
    // A second pair of folders filled from the same source. Equal trees rule out a time stamp, an
    // output path or an unsorted listing in the published bytes.
    test::TempDir otherCdn, otherPackage;
    ASSERT_EQ(Publish(_cdn.Path(), _package.Path()).status, 0);
    ASSERT_EQ(Publish(otherCdn.Path(), otherPackage.Path()).status, 0);
    EXPECT_TRUE(Tree(_cdn.Path()) == Tree(otherCdn.Path()));
    EXPECT_TRUE(Tree(_package.Path()) == Tree(otherPackage.Path()));

    // Publishing the same version again into the same folder must be accepted and change nothing;
    // otherCdn was not touched in between, so it serves as the reference.
    auto again = Publish(_cdn.Path(), _package.Path());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_NE(again.output.find("already published, unchanged: 1.0.0/h1"), std::string::npos) << again.output;
    EXPECT_TRUE(Tree(_cdn.Path()) == Tree(otherCdn.Path()));
}

TEST_F(ZemraPublishTest, DebugPlayersGetTheDebugVersion) {
    ASSERT_EQ(Publish(_cdn.Path(), _package.Path()).status, 0);
    test::WriteFile(_source / "files/levels.bytes", "levels for testers");
    // The new version h2 is published while h1 stays live, so ver.config must name h1 and
    // debugVer.config h2. Without liveVersion, as in the test of the second hot version,
    // ver.config moves to the new one.
    _project.Set("hotVersion", "h2");
    _project.Set("liveVersion", "h1");
    _project.Set("debug", JsonValue::Parse(R"({"version": "h2", "players": ["tester-1", "tester-2"]})"));
    ASSERT_EQ(Publish(_cdn.Path(), _package.Path()).status, 0);
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/ver.config"), "h1");
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/debugVer.config"), "h2");
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/debugList.config"), "tester-1\ntester-2\n");
    _server.ServeFolder(_cdn.Path());

    // Two empty folders and the same server: only the open id differs. tester-2 is on the debug
    // list and gets the new levels from h2; someone is not and gets the sample's 4000 letters from
    // h1.
    test::TempDir tester, player;
    ASSERT_EQ(Update(tester.Path(), "--open-id tester-2").status, 0);
    EXPECT_EQ(test::ReadFile(tester / "levels.bytes"), "levels for testers");
    ASSERT_EQ(Update(player.Path(), "--open-id someone").status, 0);
    EXPECT_EQ(test::ReadFile(player / "levels.bytes"), std::string(4000, 'L'));

    // Without the debug section nobody is a debug player any more.
    _project.Set("liveVersion", "h2");
    // The project is rebuilt key by key, in its own order, with everything but the debug section.
    JsonValue withoutDebug = JsonValue::NewObject();
    for (size_t i = 0; i < _project.Count(); ++i)
        if (_project.KeyAt(i) != "debug") withoutDebug.Set(_project.KeyAt(i), _project.ValueAt(i));
    _project = withoutDebug;
    // h2 is already in the tree and its files are the same, so this run promotes it: ver.config
    // moves to h2, and the two debug files of the previous publish have to be deleted.
    auto promoted = Publish(_cdn.Path(), _package.Path());
    ASSERT_EQ(promoted.status, 0) << promoted.output;
    EXPECT_EQ(test::ReadFile(_cdn / "1.0.0/ver.config"), "h2");
    EXPECT_FALSE(fs::exists(_cdn / "1.0.0/debugVer.config"));
    EXPECT_FALSE(fs::exists(_cdn / "1.0.0/debugList.config"));
}

TEST_F(ZemraPublishTest, ASignedTreeBootsWithTheKeyAndATamperedOneIsRefused) {
    auto keygen = test::RunProgram("zemra-publish", "--keygen " + Quoted(_source / "update.key"));
    ASSERT_EQ(keygen.status, 0) << keygen.output;
    // The last line printed is the public key alone, ready to be passed to --public-key.
    std::string publicKey = keygen.LastLine();
    EXPECT_EQ(publicKey.size(), 44u) << keygen.output;
    // The mask drops bits other than read, write and execute. The rest must be exactly 0600, so
    // that the private key is open to its owner only.
    EXPECT_EQ(fs::status(_source / "update.key").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::RunProgram("zemra-publish", "--keygen " + Quoted(_source / "update.key")).status, 1); // no overwrite

    // Publish takes no further options, so the command is spelled out here to add --sign-key.
    auto published = test::RunProgram("zemra-publish", Quoted(test::WriteProject(_source.Path(), _project)) + " --out " +
                                                           Quoted(_cdn.Path()) + " --package " + Quoted(_package.Path()) +
                                                           " --sign-key " + Quoted(_source / "update.key"));
    ASSERT_EQ(published.status, 0) << published.output;
    ASSERT_TRUE(fs::exists(_cdn / "1.0.0/h1/updateList.json.sig"));
    _server.ServeFolder(_cdn.Path());
    auto signed_ = Update(_device.Path(), "--public-key " + publicKey);
    ASSERT_EQ(signed_.status, 0) << signed_.output;
    ExpectListedFilesIn(_device.Path(), "h1");

    // One byte of the list changed: refused before any file is touched.
    std::string list = test::ReadFile(_cdn / "1.0.0/h1/updateList.json");
    // The text "size": with its quotes and colon is 7 characters long, so this overwrites the
    // first character after the colon of the first entry. That character must not be a 9 already,
    // or the list would still match its signature.
    list[list.find("\"size\":") + 7] = '9';
    test::WriteFile(_cdn / "1.0.0/h1/updateList.json", list);
    // The device folder already holds h1, so only an empty folder can show that nothing was
    // written.
    test::TempDir fresh;
    auto tampered = Update(fresh.Path(), "--public-key " + publicKey);
    EXPECT_EQ(tampered.status, 1);
    EXPECT_NE(tampered.LastLine().find("updateList.json signature does not match (" + _server.Url("/") +
                                       "1.0.0/h1/updateList.json)"),
              std::string::npos)
        << tampered.output;
    // prefs.json is the one file that may appear; a listed file here would mean that the list was
    // used before its signature was checked.
    EXPECT_TRUE(test::FilesIn(fresh.Path()).empty() || test::FilesIn(fresh.Path()) == std::vector<std::string>{"prefs.json"});
}

TEST_F(ZemraPublishTest, BadCommandLinesGiveStatusTwoAndABadProjectStatusOne) {
    // Nothing at all, no --out, no project, and two projects.
    for (const char *arguments : {"", "game.json", "--out x", "a.json b.json --out x"}) {
        auto run = test::RunProgram("zemra-publish", arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("zemra-publish: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("usage: zemra-publish PROJECT --out DIR"), std::string::npos) << run.output;
    }
    // The command line itself is well formed, so the missing project gives status 1 instead of 2,
    // and the output folder must not be created.
    auto missing = test::RunProgram("zemra-publish", Quoted(_source / "absent.json") + " --out " + Quoted(_cdn / "x"));
    EXPECT_EQ(missing.status, 1) << missing.output;
    EXPECT_EQ(missing.LastLine(), "zemra-publish: cannot read the project file " + (_source / "absent.json").string());
    EXPECT_FALSE(fs::exists(_cdn / "x"));
}

} // namespace
} // namespace zemra
