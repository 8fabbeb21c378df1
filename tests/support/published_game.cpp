/*
 * Prepares a private copy of a game, publishes it with zemra-publish, and reads the published tree
 * back to judge a device's folder. Project edits gather in _project and reach the disk when
 * Publish writes them out, while content edits change the copied files directly. The methods that
 * read the live version start from the ver.config in the CDN folder, so they need a successful
 * Publish first. CheckPersistent then compares a device's files with the live update list and
 * catalog.
 */
#include "support/published_game.h"

#include "support/child_process.h"
#include "support/program_run.h"
#include "support/temp_dir.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/formats/ed25519.h"
#include "zemra/platform/formats/md5.h"

#include <set>
#include <stdexcept>

namespace zemra::test {

namespace fs = std::filesystem;

// Built on the first call and shared by later ones. The values are positional, so they must stay
// in the order of E2EGame's fields.
const E2EGame &TheGame() {
    // The sample game's upgrade costs are a binary config table written from a CSV file by its
    // tables tool; the hot update makes the first upgrade cheaper, and the main window shows it.
    static const E2EGame game{
        fs::path(ZEMRA_BINARY_DIR) / "sample-game" / "game.json",
        "sample-game: started, ",
        "Config/Upgrades.bytes",
        [](const fs::path &content, const fs::path &scratch) {
            // The edit is made on copies, which leaves the source tree unchanged. copy_file throws
            // when its target exists, so a scratch folder can serve one change only.
            const fs::path tables = fs::path(ZEMRA_SOURCE_DIR) / "examples" / "sample-game" / "tables";
            fs::create_directories(scratch);
            for (const auto &entry : fs::directory_iterator(tables))
                if (entry.path().extension() == ".csv") fs::copy_file(entry.path(), scratch / entry.path().filename());
            std::string upgrades = ReadFile(scratch / "upgrades.csv");
            // The leading newline and the trailing comma pin the match to the row of level 1
            // costing exactly 10: neither "11,10," nor "1,100," fits. The pattern is 6 characters
            // long, the count replaced below, and the new cost 7 must agree with the configLine at
            // the end.
            const auto first = upgrades.find("\n1,10,");
            if (first == std::string::npos) throw std::runtime_error("upgrades.csv has no level 1 costing 10");
            upgrades.replace(first, 6, "\n1,7,");
            WriteFile(scratch / "upgrades.csv", upgrades);
            std::string error;
            // The tool reads the edited CSV files and writes into the content copy's Config
            // folder. If it could not start, the exception carries `error`; if it exited with a
            // failure, it carries the tool's output.
            auto tool = ChildProcess::Start({std::string(ZEMRA_BINARY_DIR) + "/sample-game-tables", scratch.string(),
                                             (content / "Config").string()},
                                            &error);
            if (!tool || tool->Wait() != 0)
                throw std::runtime_error("sample-game-tables: " + (tool ? tool->Output() : error));
        },
        "[ Upgrade to level 1: 7 ]",
    };
    return game;
}

PublishedGame::PublishedGame(const E2EGame &game, const fs::path &folder)
    : _game(game), _folder(folder), _content(folder / "content"), _cdn(folder / "cdn"), _package(folder / "package"),
      _key(folder / "update.key") {
    fs::create_directories(_folder);
    _project = JsonValue::Parse(ReadFile(game.project));
    // The original folder is read from the project before the next line points that field at the
    // copy; in the other order the copy would have no source.
    fs::copy(_project.At("content").At("folder").AsString(), _content, fs::copy_options::recursive);
    _project.At("content").Set("folder", _content.string());
    Ed25519::WritePrivateKeyFile(_key, Ed25519::Generate().privatePem);
    // The public key is derived from the key file just written, the same file Publish signs with,
    // so the two cannot disagree.
    _publicKey = Ed25519::PublicKeyOf(Ed25519::ReadPrivateKeyFile(_key));
}

// "addresses" maps a file, relative to the content folder, to its address: {"scenes/a.json":
// "Launch"} gives scenes/a.json inside the copy. Groups without addresses are skipped, and the
// path is empty when nothing is addressed "Launch".
fs::path PublishedGame::LaunchScene() const {
    for (const auto &group : _project.At("content").At("groups").Elements())
        if (const JsonValue *addresses = group.Find("addresses"))
            for (const auto &file : addresses->Keys())
                if (addresses->At(file).AsString() == "Launch") return _content / file;
    return {};
}

void PublishedGame::AddCdnFile(const std::string &name, const std::string &bytes) {
    const fs::path source = _folder / "files" / name;
    WriteFile(source, bytes);
    JsonValue file = JsonValue::NewObject();
    file.Set("source", source.string());
    file.Set("name", name);
    file.Set("shipped", false);
    // A project need not have a "files" list, so the first added file creates it. The entry holds
    // the path of the file written above, which must still be there when Publish runs.
    if (!_project.Has("files")) _project.Set("files", JsonValue::NewArray());
    _project.At("files").Append(std::move(file));
}

// The version and the code image wait in _project for the next Publish, while the scene and config
// are changed on disk here. Call it once per game: the image and the object are appended without a
// look for earlier ones.
void PublishedGame::ChangeForHotUpdate(const std::string &hotVersion) {
    _project.Set("hotVersion", hotVersion);
    _project.At("code").At("images").Append((fs::path(ZEMRA_BINARY_DIR) / "e2e" / "hotcode" / "E2EPatch.so").string());
    JsonValue scene = JsonValue::Parse(ReadFile(LaunchScene()));
    JsonValue patch = JsonValue::Parse(R"({"name": "E2EPatch", "behaviours": [{"type": "E2EPatch"}]})");
    scene.At("objects").Append(std::move(patch));
    WriteFile(LaunchScene(), scene.ToJson());
    _game.changeConfig(_content, _folder / "config-change");
}

// The project is written out on each call, so the program sees the edits made since the last one.
// The key and CDN folder stay the same between calls, which lets the public key in BootCommand go
// with later versions too.
std::string PublishedGame::Publish(bool package) {
    WriteFile(_folder / "game.json", _project.ToJson());
    std::string arguments = Quoted(_folder / "game.json") + " --out " + Quoted(_cdn) + " --sign-key " + Quoted(_key);
    if (package) arguments += " --package " + Quoted(_package);
    auto run = RunProgram("zemra-publish", arguments);
    return run.status == 0 ? "" : run.output;
}

// These are separate arguments, so the paths are not quoted as they are for the shell in Publish.
// The package folder is filled only by Publish(true).
std::vector<std::string> PublishedGame::BootCommand(const fs::path &data) const {
    return {std::string(ZEMRA_BINARY_DIR) + "/bin/zemra-boot",
            "--package",
            _package.string(),
            "--public-key",
            _publicKey,
            "--data",
            data.string()};
}

// ver.config holds the live hot version's name, used exactly as read: version "1.0" with a
// ver.config of "3" gives "/1.0/3/".
std::string PublishedGame::HotPath() const {
    const std::string version = _project.At("version").AsString();
    return "/" + version + "/" + ReadFile(_cdn / version / "ver.config") + "/";
}

JsonValue PublishedGame::LiveJson(const std::string &name) const {
    // HotPath begins and ends with a slash, so plain concatenation gives a valid path.
    return JsonValue::Parse(ReadFile(_cdn.string() + HotPath() + name));
}

namespace {

// The `key` and `value` fields of each element of `items`.
std::map<std::string, std::string> Pairs(const JsonValue &items, const char *key, const char *value) {
    std::map<std::string, std::string> pairs;
    // When a key occurs twice, the later element wins.
    for (const auto &item : items.Elements()) pairs[item.At(key).AsString()] = item.At(value).AsString();
    return pairs;
}

} // namespace

std::map<std::string, std::string> PublishedGame::Listed() const {
    return Pairs(LiveJson("updateList.json").At("list"), "fileName", "hash");
}

std::map<std::string, std::string> PublishedGame::Bundles() const {
    return Pairs(LiveJson("addressable/catalog.json").At("bundles"), "name", "hash");
}

std::string PublishedGame::BundleOf(const std::string &key) const {
    const JsonValue catalog = LiveJson("addressable/catalog.json");
    // Entries that match the key but have no bundles are passed over; the result is empty when no
    // entry qualifies.
    for (const auto &entry : catalog.At("entries").Elements())
        if (entry.At("key").AsString() == key && entry.At("bundles").Count() > 0)
            return entry.At("bundles").At(size_t(0)).AsString();
    return "";
}

std::vector<std::string> PublishedGame::CheckPersistent(const fs::path &data, bool earlierBundles) const {
    std::vector<std::string> problems;
    std::map<std::string, std::string> expected; // persistent name -> MD5
    // Devices keep a listed file under its last segment, so "a/b/x.bin" is expected as "x.bin".
    // Listed names that share a last segment would merge into one entry.
    for (const auto &[name, hash] : Listed()) expected[fs::path(name).filename().string()] = hash;
    const auto bundles = Bundles();
    // An unreadable file gives a text that equals no hash, so it is reported as a mismatch instead
    // of throwing.
    const auto md5 = [](const fs::path &path) { return Md5::FileHex(path).value_or("(unreadable)"); };
    std::set<std::string> seen;
    for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), data);
        // The number of parts is the depth: "BundleCache/ui/ab12" has three, the bundle name
        // second and the hash last.
        const auto parts = std::vector<fs::path>(relative.begin(), relative.end());
        if (it->is_directory()) {
            // Archives may hold files but no subfolders. A cache folder must be named after a live
            // bundle, even with `earlierBundles`, which admits old versions but not bundles that
            // are gone.
            bool known = (parts.size() == 1 && (parts[0] == "BundleCache" || parts[0] == "Archives")) ||
                         (parts.size() == 2 && parts[0] == "BundleCache" && bundles.contains(parts[1].string()));
            if (!known) problems.push_back("unexpected folder " + relative.string());
            // Not descending gives one report for the whole subtree. It also protects bundles.at()
            // below, which throws for an unknown name: files in the cache are reached only through
            // folders named after live bundles.
            if (!known) it.disable_recursion_pending();
            continue;
        }
        if (parts.size() == 1 && expected.contains(relative.string())) {
            // Marked before the hash is compared, so a damaged file is reported once and not also
            // as missing.
            seen.insert(relative.string());
            if (md5(it->path()) != expected[relative.string()])
                problems.push_back(relative.string() + " has MD5 " + md5(it->path()) + ", listed " +
                                   expected[relative.string()]);
        } else if (parts.size() == 3 && parts[0] == "BundleCache") {
            const std::string bundle = parts[1].string(), hash = parts[2].string();
            // The file name states the hash the content must have. With "bb" live,
            // BundleCache/ui/aa is a problem by itself; with `earlierBundles` it passes if its own
            // MD5 is "aa".
            if (bundles.at(bundle) != hash && !earlierBundles)
                problems.push_back(relative.string() + " is not the live version");
            else if (md5(it->path()) != hash)
                problems.push_back(relative.string() + " has MD5 " + md5(it->path()));
        } else if (relative != PlayerPrefs::FileName && parts[0] != "Archives") {
            // This also catches a file lying directly in BundleCache, which has two parts. Files
            // in Archives are accepted without a look at their content.
            problems.push_back("unexpected file " + relative.string());
        }
    }
    // Only listed files are required; a live bundle absent from the cache is not a problem.
    for (const auto &[name, hash] : expected)
        if (!seen.contains(name)) problems.push_back("missing " + name);
    return problems;
}

} // namespace zemra::test
