/*
 * Reads a publish project from JSON and returns it fully checked, or gives one error message that
 * starts with the project's path. Load reads the file and passes on its folder, against which
 * relative inputs are resolved. Parse checks the top-level keys and version names, then hands each
 * optional section to its own reader, which fills the project in place. The readers report a
 * problem by throwing through Fail, and Parse turns that into text. The search for clashing listed
 * names comes last, because it needs code, content and files already read.
 */
#include "publisher/publish_project.h"

#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/hotcode/hot_code_runtime.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

namespace fs = std::filesystem;

namespace zemra {
namespace {

// A bad project: the message says where.
struct ProjectError {
    // Caught in Parse, which puts the project's path in front of it.
    std::string message;
};

// Does not return, so the code after a check may rely on it: Text dereferences its pointer right
// after the null test.
[[noreturn]] void Fail(const std::string &message) { throw ProjectError{message}; }

// The first key that an object of the text gives twice (the JSON value keeps only one of them).
std::optional<std::string> DuplicateKey(std::string_view text) {
    // One set of keys for each object still open, the innermost last. A key is compared only with
    // those of its own object, so {"a":1,"b":{"a":2}} holds no duplicate.
    std::vector<std::set<std::string>> open;
    std::optional<std::string> duplicate;
    nlohmann::json::parser_callback_t check = [&](int, nlohmann::json::parse_event_t event, nlohmann::json &parsed) {
        using Event = nlohmann::json::parse_event_t;
        if (event == Event::object_start) open.emplace_back();
        if (event == Event::object_end && !open.empty()) open.pop_back();
        if (event == Event::key && !open.empty() && !open.back().insert(parsed.get<std::string>()).second && !duplicate)
            duplicate = parsed.get<std::string>();
        // True keeps the parsed element; the parse runs on to the end even after a duplicate is
        // found.
        return true;
    };
    try {
        // The parsed value itself is not used; the parse runs only for its callback.
        nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), check);
    } catch (const std::exception &) {
        // Malformed text is reported by the reader below.
    }
    return duplicate;
}

// Run before a section's values are read, so a misspelt optional key stops the publish instead of
// quietly leaving a default in place.
void OnlyKeys(const JsonValue &object, const std::string &where, std::initializer_list<std::string_view> known) {
    if (!object.IsObject()) Fail(where + " must be an object");
    for (const auto &key : object.Keys())
        if (std::find(known.begin(), known.end(), key) == known.end())
            Fail(fmt::format("{} has an unknown key \"{}\"", where, key));
}

const std::string &Text(const JsonValue &object, std::string_view key, const std::string &where) {
    const JsonValue *value = object.Find(key);
    if (!value) Fail(fmt::format("{} needs \"{}\"", where, key));
    if (!value->IsString()) Fail(fmt::format("{}: \"{}\" must be a string", where, key));
    return value->AsString();
}

// Only an absent key gives the empty string; a present one of the wrong type still fails in Text.
std::string OptionalText(const JsonValue &object, std::string_view key, const std::string &where) {
    return object.Has(key) ? Text(object, key, where) : std::string();
}

// An absent key and an empty list give the same result. A caller that must tell them apart, as
// ReadCode does for "metadata", asks Has first.
std::vector<std::string> TextList(const JsonValue &object, std::string_view key, const std::string &where) {
    std::vector<std::string> out;
    const JsonValue *list = object.Find(key);
    if (!list) return out;
    if (!list->IsArray()) Fail(fmt::format("{}: \"{}\" must be a list", where, key));
    for (const auto &item : list->Elements()) {
        if (!item.IsString()) Fail(fmt::format("{}: \"{}\" must hold strings", where, key));
        out.push_back(item.AsString());
    }
    return out;
}

// A listed file name: '/'-separated segments that are not empty, "." or "..", no '\' and no control
// characters, so that the CDN address, the package copy and the persistent copy all stay in place.
void CheckListedName(const std::string &name, const std::string &where) {
    // Must come first, since front() and back() below are undefined on an empty string.
    if (name.empty()) Fail(where + ": the name is empty");
    if (name.front() == '/') Fail(fmt::format("{}: \"{}\" is an absolute name", where, name));
    // Read as unsigned char so that UTF-8 bytes from 0x80 up are not negative and do not count as
    // control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\')
            Fail(fmt::format("{}: \"{}\" holds a control character or a backslash", where, name));
    std::istringstream segments(name);
    for (std::string segment; std::getline(segments, segment, '/');)
        if (segment.empty() || segment == "." || segment == "..")
            Fail(fmt::format("{}: \"{}\" has an empty, \".\" or \"..\" segment", where, name));
    // The loop cannot see a trailing slash: for "a/" getline yields just "a" and then ends,
    // without an empty last segment.
    if (name.back() == '/') Fail(fmt::format("{}: \"{}\" names no file", where, name));
}

// Absolute paths stay as they are and others are placed under folder. The normalizing is purely
// textual: "." and ".." are folded without looking at the disk, so the result need not exist.
std::string Resolve(const std::string &folder, const std::string &path) {
    fs::path p(path);
    return (p.is_absolute() ? p : fs::path(folder) / p).lexically_normal().string();
}

std::string ExistingFile(const std::string &folder, const std::string &path, const std::string &where) {
    std::string resolved = Resolve(folder, path);
    std::error_code ec;
    // With the error_code form, a path that cannot be examined counts as missing instead of
    // throwing a filesystem exception.
    if (!fs::is_regular_file(resolved, ec)) Fail(fmt::format("{}: missing input {}", where, resolved));
    return resolved;
}

int BuildModeOf(const std::string &name, const std::string &where) {
    static const std::map<std::string, int, std::less<>> modes = {{"release", 0}, {"test", 1}, {"tsan", 2}};
    auto found = modes.find(name);
    if (found == modes.end()) Fail(fmt::format("{}: build mode \"{}\" is not release, test or tsan", where, name));
    return found->second;
}

// The dotted version the gate compares: decimal 32-bit parts.
bool IsDottedVersion(const std::string &text) {
    if (text.empty()) return false;
    std::istringstream parts(text);
    for (std::string part; std::getline(parts, part, '.');) {
        int32_t value = 0;
        // from_chars skips no spaces, takes no '+' and reports overflow, so " 1", "+1" and
        // "2147483648" are refused. Comparing end with the end of the part also refuses "1a".
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) return false;
    }
    // A trailing dot gives no empty last part: "1.2." is read as "1" and "2", so it has to be
    // caught here.
    return text.back() != '.';
}

void ReadCode(PublishProject &project, const JsonValue &code, const std::string &folder) {
    const std::string where = "\"code\"";
    OnlyKeys(code, where, {"images", "buildMode", "metadata"});
    // Without "buildMode" the images are taken to have the mode of the process that is publishing.
    project.codeBuildMode =
        code.Has("buildMode") ? BuildModeOf(Text(code, "buildMode", where), where) : HotCodeRuntime::ProcessBuildMode();
    std::set<std::string> entries;
    for (const auto &image : TextList(code, "images", where)) {
        std::string path = ExistingFile(folder, image, where);
        // Images are told apart by file name alone, so "a/Game.dll" and "b/Game.dll" clash
        // although their paths differ.
        std::string entry = fs::path(path).filename().string();
        if (!entries.insert(entry).second) Fail(fmt::format("{}: two code images are named {}", where, entry));
        project.codeImages.push_back(path);
    }
    // Leaving "metadata" out selects every known module, while an empty list selects none.
    if (code.Has("metadata")) {
        for (const auto &name : TextList(code, "metadata", where)) {
            const AotModule *module = FindAotModule(name);
            if (!module) Fail(fmt::format("{}: \"{}\" is not an ahead-of-time module", where, name));
            std::string file(module->fileName);
            // Compares the file name of the module that was found, not the text given in the
            // project.
            if (std::find(project.metadataModules.begin(), project.metadataModules.end(), file) !=
                project.metadataModules.end())
                Fail(fmt::format("{}: metadata of {} is listed twice", where, name));
            project.metadataModules.push_back(file);
        }
    } else {
        for (const auto &module : kAotModules) project.metadataModules.emplace_back(module.fileName);
    }
}

// A content folder and the content builder's description, as "content" and each game give them.
std::pair<std::string, ContentDescription> ReadContent(const JsonValue &content, const std::string &folder,
                                                       const std::string &where) {
    if (!content.IsObject()) Fail(where + " must be an object");
    std::string contentFolder = Resolve(folder, Text(content, "folder", where));
    std::error_code ec;
    if (!fs::is_directory(contentFolder, ec)) Fail(fmt::format("{}: missing input folder {}", where, contentFolder));
    // Copies everything but "folder", which belongs to the project and not to the builder's
    // description. The copy then goes through the builder's own parser, so both read the groups by
    // the same rules.
    JsonValue description = JsonValue::NewObject();
    for (size_t i = 0; i < content.Count(); ++i)
        if (content.KeyAt(i) != "folder") description.Set(content.KeyAt(i), content.ValueAt(i));
    OnlyKeys(description, where, {"groups", "bundleKeys", "localLoadPath", "remoteLoadPath"});
    std::string why;
    auto parsed = ContentDescription::Parse(description.ToJson(), &why);
    if (!parsed) Fail(fmt::format("{}: {}", where, why));
    return {contentFolder, std::move(*parsed)};
}

// Entries are checked against each other as well as alone. Errors give the entry's index, counted
// from 0, because a name may be missing or repeated.
void ReadGames(PublishProject &project, const JsonValue &games, const std::string &folder) {
    if (!games.IsArray()) Fail("\"games\" must be a list");
    std::set<std::string> names, catalogs;
    for (size_t i = 0; i < games.Count(); ++i) {
        const JsonValue &item = games.At(i);
        std::string where = fmt::format("\"games\" entry {}", i);
        OnlyKeys(item, where, {"name", "catalogVersion", "gameVersion", "labels", "content"});
        PublishGame game;
        game.name = Text(item, "name", where);
        if (game.name.empty()) Fail(where + ": the name is empty");
        // Names are the keys of the published version list, where a second game of the same name
        // would clash with the first.
        if (!names.insert(game.name).second) Fail(fmt::format("{}: game {} is given twice", where, game.name));
        game.catalogVersion = Text(item, "catalogVersion", where);
        // The catalog version becomes part of a file name, "catalog_<version>.json", which is also
        // why two games may not share one.
        if (!IsSafeVersionName(game.catalogVersion))
            Fail(fmt::format("{}: \"{}\" is not a safe catalog version", where, game.catalogVersion));
        if (!catalogs.insert(game.catalogVersion).second)
            Fail(fmt::format("{}: catalog version {} is used by two games", where, game.catalogVersion));
        // Stays unset when absent, and BuildGames then leaves "game_version" out of the entry.
        if (item.Has("gameVersion")) game.gameVersion = Text(item, "gameVersion", where);
        game.labels = TextList(item, "labels", where);
        const JsonValue *content = item.Find("content");
        if (!content) Fail(where + " needs \"content\"");
        std::tie(game.contentFolder, game.content) = ReadContent(*content, folder, where + ": \"content\"");
        project.games.push_back(std::move(game));
    }
}

void ReadFiles(PublishProject &project, const JsonValue &files, const std::string &folder) {
    if (!files.IsArray()) Fail("\"files\" must be a list");
    for (size_t i = 0; i < files.Count(); ++i) {
        const JsonValue &item = files.At(i);
        std::string where = fmt::format("\"files\" entry {}", i);
        OnlyKeys(item, where, {"source", "name", "shipped"});
        PublishFile file;
        std::string source = Text(item, "source", where);
        file.source = ExistingFile(folder, source, where);
        // The default is the source as written, not its resolved path, and it must still pass the
        // name check. A source such as "../shared/a.txt" therefore needs its own "name".
        file.name = item.Has("name") ? Text(item, "name", where) : fs::path(source).generic_string();
        CheckListedName(file.name, where);
        if (const JsonValue *shipped = item.Find("shipped")) {
            if (!shipped->IsBoolean()) Fail(where + ": \"shipped\" must be true or false");
            file.shipped = shipped->ToBool();
        }
        project.files.push_back(std::move(file));
    }
}

// Fills a local value and stores it at the end, so project.debug is set only when the whole
// section is valid.
void ReadDebug(PublishProject &project, const JsonValue &debug) {
    const std::string where = "\"debug\"";
    OnlyKeys(debug, where, {"version", "players"});
    PublishDebug out;
    out.version = Text(debug, "version", where);
    if (!IsSafeVersionName(out.version)) Fail(fmt::format("{}: \"{}\" is not a safe version name", where, out.version));
    std::set<std::string> seen;
    for (const auto &player : TextList(debug, "players", where)) {
        // all_of is true for an empty string, so this covers both an empty id and one made of
        // spaces.
        bool blank = std::all_of(player.begin(), player.end(), [](unsigned char c) { return std::isspace(c); });
        if (blank || player.find_first_of("\r\n") != std::string::npos)
            Fail(fmt::format("{}: player id \"{}\" is empty or holds a line break", where, player));
        if (!seen.insert(player).second) Fail(fmt::format("{}: player {} is listed twice", where, player));
        out.players.push_back(player);
    }
    // An absent "players" arrives here as an empty list and is refused in the same way.
    if (out.players.empty()) Fail(where + " needs at least one player in \"players\"");
    project.debug = std::move(out);
}

void ReadAppVersions(PublishProject &project, const JsonValue &list) {
    if (!list.IsArray()) Fail("\"appVersions\" must be a list");
    std::set<int32_t> channels;
    std::vector<AppVersionItem> items;
    for (size_t i = 0; i < list.Count(); ++i) {
        const JsonValue &entry = list.At(i);
        std::string where = fmt::format("\"appVersions\" entry {}", i);
        OnlyKeys(entry, where, {"channel", "ver", "Max_ver", "url", "msg"});
        const JsonValue *channel = entry.Find("channel");
        if (!channel || !channel->IsInt()) Fail(where + " needs a number \"channel\"");
        AppVersionItem item;
        item.channel = channel->ToInt32();
        // The gate reads only the first entry of a channel: a second one would be ignored silently.
        if (!channels.insert(item.channel).second)
            Fail(fmt::format("{}: channel {} is given twice", where, item.channel));
        // "ver", "url" and "msg" may be left out and are then empty; only "channel" and "Max_ver"
        // are required.
        item.ver = OptionalText(entry, "ver", where);
        item.Max_ver = Text(entry, "Max_ver", where);
        if (!IsDottedVersion(item.Max_ver))
            Fail(fmt::format("{}: \"Max_ver\" \"{}\" is not a dotted version of decimal numbers", where, item.Max_ver));
        item.url = OptionalText(entry, "url", where);
        item.msg = OptionalText(entry, "msg", where);
        items.push_back(std::move(item));
    }
    // Also assigned for an empty list, so the project can tell that from a missing "appVersions".
    project.appVersions = std::move(items);
}

} // namespace

// For names used as a single folder or as part of a file name: 1 to 100 characters without
// separators. "." and ".." consist of allowed characters but mean folders, so they are excluded by
// name.
bool IsSafeVersionName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

std::optional<PublishProject> PublishProject::Load(const std::string &path, std::string *error) {
    // Binary mode keeps the bytes as they are, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the project file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Made absolute so that inputs are found relative to the project file, whatever the working
    // directory is.
    std::string folder = fs::absolute(path).parent_path().string();
    return Parse(text.str(), path, folder, error);
}

// Does no reading of the project file itself, so text from elsewhere works too; path serves for
// messages and is kept in the project, and folder is the base for inputs. The inputs it names are
// still looked up on disk.
std::optional<PublishProject> PublishProject::Parse(std::string_view text, const std::string &path,
                                                    const std::string &folder, std::string *error) {
    try {
        std::string why;
        auto doc = JsonValue::TryParse(text, &why);
        if (!doc) Fail("not valid JSON: " + why);
        // Comes after the syntax check because DuplicateKey swallows parse errors, and before the
        // values are used because the JSON value no longer shows that a key was repeated.
        if (auto key = DuplicateKey(text)) Fail(fmt::format("the key \"{}\" is given twice in one object", *key));
        OnlyKeys(*doc, "the project",
                 {"version", "hotVersion", "liveVersion", "content", "code", "files", "games", "debug", "appVersions"});
        PublishProject project;
        project.path = path;
        project.version = Text(*doc, "version", "the project");
        project.hotVersion = Text(*doc, "hotVersion", "the project");
        // Without "liveVersion" the hot version is also the live one.
        project.liveVersion = doc->Has("liveVersion") ? Text(*doc, "liveVersion", "the project") : project.hotVersion;
        for (const auto *name : {&project.version, &project.hotVersion, &project.liveVersion})
            if (!IsSafeVersionName(*name)) Fail(fmt::format("\"{}\" is not a safe version name", *name));
        if (project.version == "ForServer") Fail("the version folder may not be named ForServer");
        if (const JsonValue *content = doc->Find("content"))
            std::tie(project.contentFolder, project.content) = ReadContent(*content, folder, "\"content\"");
        if (const JsonValue *code = doc->Find("code")) ReadCode(project, *code, folder);
        if (const JsonValue *files = doc->Find("files")) ReadFiles(project, *files, folder);
        if (const JsonValue *games = doc->Find("games")) ReadGames(project, *games, folder);
        if (const JsonValue *debug = doc->Find("debug")) ReadDebug(project, *debug);
        if (const JsonValue *versions = doc->Find("appVersions")) ReadAppVersions(project, *versions);

        // Files land in the persistent folder by their last segment alone.
        std::map<std::string, std::string> persistent;
        for (const auto &name : project.ListedNames()) {
            if (name == "updateList.json" || name.starts_with("updateList.json."))
                Fail(fmt::format("the listed name {} is kept for the update list itself", name));
            std::string last = fs::path(name).filename().string();
            // On a clash emplace leaves the earlier entry in place, and it->second is then the
            // other file's name.
            auto [it, added] = persistent.emplace(last, name);
            if (!added)
                Fail(fmt::format("listed files {} and {} would share the persistent file {}", it->second, name, last));
        }
        return project;
    } catch (const ProjectError &e) {
        if (error) *error = path + ": " + e.message;
    } catch (const std::exception &e) {
        // Catches what the libraries throw; ProjectError does not derive from std::exception and
        // needs its own handler above.
        if (error) *error = path + ": " + e.what();
    }
    return std::nullopt;
}

// Names that come from the code and content sections are followed by those of the listed files, in
// project order. All code images stand behind the single name "core.bytes". Parse uses this to
// find clashes, so a name added here is checked there too.
std::vector<std::string> PublishProject::ListedNames() const {
    std::vector<std::string> names;
    if (!codeImages.empty()) names.emplace_back("core.bytes");
    if (contentFolder) {
        names.emplace_back("addressable/settings.json");
        names.emplace_back("addressable/catalog.json");
        names.emplace_back("addressable/catalog.hash");
    }
    for (const auto &file : files) names.push_back(file.name);
    return names;
}

} // namespace zemra
