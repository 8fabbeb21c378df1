/*
 * Turns an asset name into a path under the current folder, then reads and, for data assets and
 * scenes, parses the file found there. Each load goes through PathOf, which rejects bad names by
 * throwing, so misuse is kept apart from absence, which gives an empty result. Read and parse
 * failures of type ZemraException are logged here and become that same empty result. The only
 * state kept is the folder override; file contents are not cached.
 */
#include "zemra/platform/engine/resources.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {
namespace {

std::string &FolderSetting() {
    static std::string folder;
    // Registered once, on the first call; the reset empties the override, which brings back the
    // default folder.
    static const bool registered = ResetRegistry::Register("Resources", [] { folder.clear(); });
    (void)registered;
    return folder;
}

// The path of `name` + extension under the folder, or nullopt when there is no folder.
std::optional<std::string> PathOf(const std::string &name, const char *extension) {
    if (name.empty()) throw ZemraException("Resources: empty asset name");
    std::string folder = Resources::Folder();
    try {
        // With no folder the name is still joined, under ".", so "../x" throws on every setup
        // instead of passing as a missing asset.
        std::string path = Files::JoinUnder(folder.empty() ? "." : folder, name + extension);
        if (folder.empty()) return std::nullopt;
        return path;
    } catch (const ZemraException &) {
        throw ZemraException("Resources: unsafe asset name '" + name + "'");
    }
}

std::optional<std::string> FindText(const std::string &name) {
    for (const char *extension : {".txt", ".json", ".bytes"}) {
        // The order decides: if both "a.txt" and "a.json" exist, "a" gives "a.txt".
        auto path = PathOf(name, extension);
        if (!path) return std::nullopt;
        if (Files::Exists(*path)) return path;
    }
    return std::nullopt;
}

std::optional<std::string> Read(const std::string &path, bool asText) {
    try {
        return asText ? Files::ReadAllText(path) : [&] {
            auto bytes = Files::ReadAllBytes(path);
            return std::string(bytes.begin(), bytes.end());
        }();
    } catch (const ZemraException &e) {
        // Logged here, so callers just return empty without a second entry.
        LogConsole::Error("Resources: " + e.Message());
        return std::nullopt;
    }
}

} // namespace

std::string Resources::Folder() {
    if (!FolderSetting().empty()) return FolderSetting();
    const std::string &streaming = Application::StreamingAssetsPath();
    return streaming.empty() ? std::string() : streaming + "/resources";
}

// Strips trailing slashes, so "/data//" becomes "/data", but a lone "/" stays because it is the
// root.
void Resources::SetFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    FolderSetting() = std::move(folder);
}

std::optional<std::string> Resources::LoadText(const std::string &name) {
    auto path = FindText(name);
    return path ? Read(*path, true) : std::nullopt;
}

std::optional<std::string> Resources::LoadBytes(const std::string &name) {
    auto path = FindText(name);
    return path ? Read(*path, false) : std::nullopt;
}

std::shared_ptr<DataAsset> Resources::LoadDataAsset(const std::string &name) {
    auto path = PathOf(name, ".asset");
    if (!path || !Files::Exists(*path)) return nullptr;
    auto text = Read(*path, true);
    if (!text) return nullptr;
    try {
        return DataAssets::Parse(*text, *path, name);
    } catch (const ZemraException &e) {
        LogConsole::Error("Resources: " + e.Message());
        return nullptr;
    }
}

std::optional<SceneDescription> Resources::LoadScene(const std::string &name) {
    auto path = PathOf(name, ".scene");
    if (!path || !Files::Exists(*path)) return std::nullopt;
    auto text = Read(*path, true);
    if (!text) return std::nullopt;
    try {
        return SceneDescription::Parse(*text, *path);
    } catch (const ZemraException &e) {
        LogConsole::Error("Resources: " + e.Message());
        return std::nullopt;
    }
}

} // namespace zemra
