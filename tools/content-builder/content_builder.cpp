/*
 * Turns a content folder and its group description into bundle files plus the catalog, settings
 * and list files that name them. Build checks the groups first, then gives each file to the first
 * group whose patterns match and reads it into memory. Only then does it make the output folders
 * and, group by group, decode, pack and write the assets and enter them in the catalog. The
 * catalog, its hash and the JSON files go out last, because they record the size, hash and name of
 * finished bundles. The position of a group in the description ties groups, bundleNames and
 * grouped together throughout.
 */
#include "content-builder/content_builder.h"

#include "zemra/platform/catalog/asset_kinds.h"
#include "zemra/platform/catalog/bundle_writer.h"
#include "zemra/platform/engine/data_asset.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <string_view>
#include <unordered_map>

namespace fs = std::filesystem;

namespace zemra {
namespace {

// Whole-file reads and atomic writes through the engine's files, errors as text naming the file.
std::optional<std::string> ReadBytes(const std::string &path, std::string &error) {
    try {
        auto bytes = Files::ReadAllBytes(path);
        // The string is a byte buffer here: built from a range, it keeps zero bytes in binary
        // content.
        return std::string(bytes.begin(), bytes.end());
    } catch (const std::exception &e) {
        error = e.what();
        return std::nullopt;
    }
}

// Returns an empty string on success and the error text otherwise, so callers test for a non-empty
// result. The parent folder is created first, so a path in a folder that does not exist yet is
// accepted.
std::string WriteBytes(const fs::path &path, std::string_view bytes) {
    try {
        Files::CreateDirectory(path.parent_path().string());
        Files::WriteAllText(path.string(), bytes);
        return {};
    } catch (const std::exception &e) {
        return e.what();
    }
}

// The name becomes part of a bundle's file name, so it is limited to 100 characters from a set
// without path separators.
bool IsGroupName(const std::string &name) {
    if (name.empty() || name.size() > 100) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        // isalnum is undefined for most negative values, which a plain char above 0x7f can be,
        // hence the cast.
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

// A missing field gives an empty list, the same as an empty one, so optional lists need no test by
// the caller.
std::vector<std::string> StringList(const JsonValue &object, const char *field) {
    std::vector<std::string> out;
    if (const JsonValue *list = object.Find(field))
        for (const auto &v : list->Elements()) out.push_back(v.AsString());
    return out;
}

// One content file on its way into a bundle. The key starts as the path and changes only when the
// group gives an address for it; the kind selects the decoder.
struct SourceFile {
    std::string path; // relative, '/'-separated
    std::string key;
    std::string kind;
    std::string bytes;
};

// For a data asset that may name a class this process lacks: the class it names when that class is
// not registered ("" for a document without one), nothing when it decodes as usual.
std::optional<std::string> UnregisteredDataAssetClass(const ContentDescription &description, const SourceFile &asset) {
    if (!description.allowUnregisteredDataAssets || asset.kind != "DataAsset") return std::nullopt;
    auto doc = JsonValue::TryParse(asset.bytes);
    const JsonValue *name = doc && doc->IsObject() ? doc->Find("class") : nullptr;
    if (!name || !name->IsString()) return std::string();
    // A registered class takes the normal decode in Build and can still fail there; only an
    // unknown one is let through with a warning.
    if (DataAssets::IsRegistered(name->AsString())) return std::nullopt;
    return name->AsString();
}

} // namespace

// Matches by recursion and succeeds only when pattern and path are used up together. "**" has to
// be tested before "*", because its first character alone would select the one-segment branch.
bool ContentBuilder::Matches(std::string_view pattern, std::string_view path) {
    if (pattern.empty()) return path.empty();
    if (pattern.starts_with("**")) {
        std::string_view rest = pattern.substr(2);
        if (rest.starts_with("/")) rest.remove_prefix(1);
        for (size_t i = 0; i <= path.size(); ++i)
            if (Matches(rest, path.substr(i))) return true;
        return false;
    }
    if (pattern[0] == '*') {
        for (size_t i = 0; i <= path.size(); ++i) {
            if (Matches(pattern.substr(1), path.substr(i))) return true;
            if (i < path.size() && path[i] == '/') break;
        }
        return false;
    }
    if (path.empty()) return false;
    if (pattern[0] == '?' ? path[0] != '/' : pattern[0] == path[0]) return Matches(pattern.substr(1), path.substr(1));
    return false;
}

// Leaves a member at its default when its key is absent. Exceptions raised while reading the JSON
// become the error text. Group names, pack numbers and dependencies are not checked here but in
// Build, and allowUnregisteredDataAssets is not read from the text, so the caller sets it.
std::optional<ContentDescription> ContentDescription::Parse(std::string_view text, std::string *error) {
    auto fail = [&](const std::string &why) -> std::optional<ContentDescription> {
        if (error) *error = "Bad content description: " + why;
        return std::nullopt;
    };
    std::string why;
    auto doc = JsonValue::TryParse(text, &why);
    if (!doc || !doc->IsObject()) return fail("malformed JSON");
    try {
        ContentDescription d;
        if (const JsonValue *v = doc->Find("bundleKeys")) d.bundleKeys = v->ToBool();
        if (const JsonValue *v = doc->Find("localLoadPath")) d.localLoadPath = v->AsString();
        if (const JsonValue *v = doc->Find("remoteLoadPath")) d.remoteLoadPath = v->AsString();
        for (const auto &g : doc->At("groups").Elements()) {
            ContentGroup group;
            group.name = g.At("name").AsString();
            group.include = StringList(g, "include");
            if (const JsonValue *v = g.Find("remote")) group.remote = v->ToBool();
            if (const JsonValue *v = g.Find("onDemandPack")) group.onDemandPack = v->ToInt32();
            group.labels = StringList(g, "labels");
            if (const JsonValue *v = g.Find("folderKeys")) group.folderKeys = v->ToBool();
            group.dependsOn = StringList(g, "dependsOn");
            if (const JsonValue *a = g.Find("addresses"))
                for (size_t i = 0; i < a->Count(); ++i) group.addresses[a->KeyAt(i)] = a->ValueAt(i).AsString();
            d.groups.push_back(std::move(group));
        }
        return d;
    } catch (const std::exception &e) {
        return fail(e.what());
    }
}

// On failure the result carries the error along with the warnings and catalog parts gathered so
// far, and files already written stay on disk. Callers therefore look at succeeded before they use
// anything else.
ContentBuildResult ContentBuilder::Build(const std::string &contentFolder, const ContentDescription &description,
                                         const std::string &outputFolder) {
    ContentBuildResult result;
    auto fail = [&](const std::string &why) {
        result.succeeded = false;
        result.error = "Content build failed: " + why;
        return result;
    };
    std::error_code ec;
    if (!fs::is_directory(contentFolder, ec)) return fail("no content folder " + contentFolder);

    // Groups by name; bundle names follow from them.
    std::unordered_map<std::string, size_t> groupIndex;
    // Runs parallel to description.groups, so an index found in groupIndex also gives the bundle
    // name of a dependency.
    std::vector<std::string> bundleNames;
    for (size_t i = 0; i < description.groups.size(); ++i) {
        const auto &g = description.groups[i];
        if (!IsGroupName(g.name)) return fail("bad group name \"" + g.name + "\"");
        if (!groupIndex.emplace(g.name, i).second) return fail("group " + g.name + " appears twice");
        if (g.onDemandPack && *g.onDemandPack < 0) return fail("group " + g.name + " has a negative pack number");
        // Group "maps" with pack 2 becomes "maps_loadondemand_2.bundle"; without a pack it is
        // "maps.bundle".
        bundleNames.push_back(g.onDemandPack ? g.name + "_loadondemand_" + std::to_string(*g.onDemandPack) + ".bundle"
                                             : g.name + ".bundle");
    }
    // A second pass, run once groupIndex is complete, so that a group may depend on one listed
    // after it.
    for (const auto &g : description.groups)
        for (const auto &d : g.dependsOn)
            if (!groupIndex.count(d)) return fail("group " + g.name + " depends on unknown group " + d);

    // Every file, in path order, to the first group that includes it.
    std::vector<std::string> files;
    // The loop ends at the last file or at an error, so ec must be looked at afterwards to tell a
    // full listing from a broken one.
    for (auto it = fs::recursive_directory_iterator(contentFolder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), contentFolder).generic_string());
    if (ec) return fail("cannot list " + contentFolder + ": " + ec.message());
    // Directory order is unspecified. Sorting makes the order of assets in bundles and catalog
    // repeatable, and the binary search for addresses below needs it.
    std::sort(files.begin(), files.end());
    std::vector<std::vector<SourceFile>> grouped(description.groups.size());
    std::set<std::string> keys;
    for (const auto &file : files) {
        for (size_t i = 0; i < description.groups.size(); ++i) {
            const auto &g = description.groups[i];
            if (std::none_of(g.include.begin(), g.include.end(),
                             [&](const std::string &p) { return Matches(p, file); }))
                continue;
            SourceFile asset{file, file, AssetKinds::KindForFile(file), {}};
            // An address replaces only the key; pattern matching and most error texts keep to the
            // path.
            if (auto a = g.addresses.find(file); a != g.addresses.end()) asset.key = a->second;
            if (asset.kind.empty()) return fail("no asset kind for " + file);
            // Keys must be unique over all groups, not just within one, since they all go into the
            // same catalog.
            if (!keys.insert(asset.key).second) return fail("key " + asset.key + " is used twice");
            std::string readError;
            auto bytes = ReadBytes((fs::path(contentFolder) / file).string(), readError);
            if (!bytes) return fail(readError);
            asset.bytes = std::move(*bytes);
            grouped[i].push_back(std::move(asset));
            // Keeps the file out of later groups. A file that no group includes never gets this
            // far: it is neither read nor packed, and its kind is not checked.
            break;
        }
    }
    // An address whose path is not in the content folder fails the build, which catches misspelt
    // paths that would otherwise have no effect.
    for (const auto &[path, key] : [&] {
             std::vector<std::pair<std::string, std::string>> all;
             for (const auto &g : description.groups)
                 for (const auto &a : g.addresses) all.emplace_back(a.first, a.second);
             return all;
         }())
        if (!std::binary_search(files.begin(), files.end(), path)) return fail("address for missing file " + path);

    fs::path package = fs::path(outputFolder) / "package" / "addressable";
    fs::path cdn = fs::path(outputFolder) / "cdn" / "addressable";
    fs::create_directories(package, ec);
    fs::create_directories(cdn, ec);
    // Tests the folders themselves, because the second create call overwrites the ec of the first.
    if (!fs::is_directory(package, ec) || !fs::is_directory(cdn, ec)) return fail("cannot create " + outputFolder);

    CatalogFile &catalog = result.catalog;
    catalog.bundleKeys = description.bundleKeys;
    std::map<std::string, std::vector<std::string>> labels;
    for (size_t i = 0; i < description.groups.size(); ++i) {
        const auto &g = description.groups[i];
        const auto &assets = grouped[i];
        if (assets.empty()) return fail("group " + g.name + " includes no content");
        BundleWriter writer;
        // Holds pointers into grouped[i], which must not change while they are in use. Lookup is
        // by key, so an asset with an address is found under that address and not under its path.
        std::unordered_map<std::string, const SourceFile *> byKey;
        for (const auto &a : assets) byKey.emplace(a.key, &a);
        for (const auto &a : assets) {
            // Decode now, so a bad file stops the build; sprites find their texture in the group.
            std::string decodeError;
            std::function<std::shared_ptr<Asset>(const std::string &, std::string *)> sibling;
            sibling = [&](const std::string &name, std::string *why) -> std::shared_ptr<Asset> {
                auto it = byKey.find(name);
                if (it == byKey.end()) {
                    if (why) *why = "no asset " + name + " in group " + g.name;
                    return nullptr;
                }
                // The sibling is decoded without a resolver of its own, so lookups go one level
                // deep and two assets that name each other cannot recurse forever.
                return DecodeAsset(it->second->kind, {name, it->second->bytes, nullptr}, why);
            };
            // Three outcomes: an empty class name fails the build, a non-empty one adds a warning,
            // and no value sends the asset to the full decode.
            if (auto unregistered = UnregisteredDataAssetClass(description, a)) {
                if (unregistered->empty()) return fail(a.path + ": not a data-asset document with a \"class\"");
                result.warnings.push_back(a.path + ": data asset class '" + *unregistered +
                                          "' is not registered here, so only its document was checked");
            } else if (!DecodeAsset(a.kind, {a.key, a.bytes, sibling}, &decodeError)) {
                return fail(a.path + ": " + decodeError);
            }
            // The source bytes are packed; the decoded asset served only as a check and is
            // dropped.
            writer.Add(a.key, a.kind, a.bytes);
        }
        std::string bytes = writer.Bytes();
        const std::string &bundleName = bundleNames[i];
        // A pack number makes the group remote even when its remote flag is false.
        bool remote = g.remote || g.onDemandPack.has_value();
        std::string writeError = WriteBytes((remote ? cdn : package) / bundleName, bytes);
        if (!writeError.empty()) return fail(writeError);
        (remote ? result.remoteBundles : result.localBundles).push_back(bundleName);
        // Size and hash come from the same buffer that was just written, so they describe the file
        // exactly.
        catalog.bundles.push_back({bundleName,
                                   (remote ? description.remoteLoadPath : description.localLoadPath) + "/" + bundleName,
                                   static_cast<int64_t>(bytes.size()), Md5::Hex(bytes)});
        // The group's own bundle comes first. Only direct dependencies follow; the dependsOn lists
        // of those groups are not followed further.
        std::vector<std::string> needs{bundleName};
        for (const auto &d : g.dependsOn)
            if (d != g.name) needs.push_back(bundleNames[groupIndex.at(d)]);
        for (const auto &a : assets) {
            catalog.entries.push_back({a.key, a.key, "BundledAsset", a.kind, needs});
            for (const auto &l : g.labels) labels[l].push_back(a.key);
            // The folder is taken from the key, not the path. "UI/Main/a.png" has its last slash
            // at 7 and gets the label "UI/Main"; "a.png" gets none, and a slash at 0 would leave
            // an empty label.
            auto slash = a.key.rfind('/');
            if (g.folderKeys && slash != std::string::npos && slash > 0)
                labels[a.key.substr(0, slash)].push_back(a.key);
        }
    }
    for (auto &[name, members] : labels) catalog.labels.emplace_back(name, std::move(members));

    // Serialized once, so the hash and both written copies of the catalog rest on the same text.
    std::string catalogJson = catalog.ToJson();
    result.catalogHash = Md5::Hex(catalogJson);
    // Lists only the bundles in the package; remote ones are found through the catalog.
    JsonValue bundleList = JsonValue::NewArray();
    for (const auto &b : result.localBundles) bundleList.Append(b);
    JsonValue settings = JsonValue::NewObject();
    JsonValue catalogs = JsonValue::NewArray();
    catalogs.Append(description.localLoadPath + "/catalog.json");
    settings.Set("catalogs", std::move(catalogs));
    const std::pair<fs::path, std::string> outputs[] = {
        {package / "catalog.json", catalogJson},
        {package / "catalog.hash", result.catalogHash},
        {package / "settings.json", settings.ToJson()},
        {package / "bundleList.json", bundleList.ToJson()},
        {cdn / "catalog.json", catalogJson},
        {cdn / "catalog.hash", result.catalogHash},
    };
    for (const auto &[path, text] : outputs) {
        std::string writeError = WriteBytes(path, text);
        if (!writeError.empty()) return fail(writeError);
    }
    result.packageFolder = package.string();
    result.cdnFolder = cdn.string();
    result.succeeded = true;
    return result;
}

} // namespace zemra
