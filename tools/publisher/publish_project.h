// The project file of a game (JSON, see docs/publishing.md): what zemra-publish turns into a CDN
// tree and a package folder. Load reads and checks the description itself before anything is
// built: every key known and given once, safe version and file names, no two listed files with the
// same persistent name (their last segment), inputs that exist, code images of the publishing
// build mode, version-list entries the gate can read. Relative paths are taken from the project
// file's folder. Errors name the file and the place; nothing throws.
#pragma once

#include "content-builder/content_builder.h"
#include "zemra/boot/hot_update_check_version.h"

#include <optional>
#include <string>
#include <vector>

namespace zemra {

// A file listed in the update list as it is.
struct PublishFile {
    std::string source;  // where it is read from (absolute)
    std::string name;    // its fileName in the list, '/'-separated
    bool shipped = true; // the package holds a copy too
};

struct PublishDebug {
    std::string version;              // the hot version listed players get
    std::vector<std::string> players; // their ids, one per line of debugList.config
};

// A game's own content for the asset updater: its entry of "games/Android/version.json", its
// catalog "games/Android/catalog_<catalogVersion>.json" with ".hash", and its bundles.
struct PublishGame {
    std::string name;
    std::string catalogVersion;             // a safe version name
    std::optional<std::string> gameVersion; // "game_version", when given
    std::vector<std::string> labels;        // the keys whose bundles the updater downloads (none: all)
    std::string contentFolder;              // absolute
    ContentDescription content;
};

struct PublishProject {
    std::string path;        // the project file
    std::string version;     // resource version folder ("Version")
    std::string hotVersion;  // the hot version this publish writes
    std::string liveVersion; // what ver.config names afterwards (default: hotVersion)

    std::optional<std::string> contentFolder; // absolute; with it, `content` is built
    ContentDescription content;

    std::vector<std::string> codeImages;      // absolute paths, packed into core.bytes in this order
    int codeBuildMode = 0;                    // the build mode every code image must have
    std::vector<std::string> metadataModules; // ahead-of-time module file names shipped under hotcode/

    std::vector<PublishFile> files;
    std::vector<PublishGame> games;
    std::optional<PublishDebug> debug;
    std::optional<std::vector<AppVersionItem>> appVersions; // ForServer/appversion.json when given

    static std::optional<PublishProject> Load(const std::string &path, std::string *error);
    // `folder` resolves relative paths; `path` labels errors.
    static std::optional<PublishProject> Parse(std::string_view text, const std::string &path,
                                               const std::string &folder, std::string *error);
    // The listed names this project makes, in list order: core.bytes, the catalog files, its files.
    std::vector<std::string> ListedNames() const;
};

// A version folder name: letters, digits, '.', '_', '-', not "." or "..", at most 100 bytes.
bool IsSafeVersionName(std::string_view name);

} // namespace zemra
