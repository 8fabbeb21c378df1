// The content builder: turns a folder of content files and a JSON description of groups into
// bundle files, a catalog (with its ".hash" file), the settings file and the package's bundle
// list. Used by tests now and by the publisher tool. Each group becomes one bundle holding the
// files its patterns include (first matching group wins); remote groups go to the CDN tree,
// local ones into the package, and on-demand groups form pack n (their bundle name carries
// "loadondemand_<n>"). Every file is decoded with its kind before it is written, so bad content
// fails the build with the file's name. Output (under the output folder):
//   package/addressable/{settings.json, catalog.json, catalog.hash, bundleList.json, <local bundles>}
//   cdn/addressable/{catalog.json, catalog.hash, <remote bundles>}
// Errors come back in the result; nothing throws. Single-threaded.
#pragma once

#include "zemra/platform/catalog/catalog_file.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

struct ContentGroup {
    std::string name;                 // letters, digits, '_', '-', '.'
    std::vector<std::string> include; // patterns relative to the content folder: "UI/Main/*", "Packs/**"
    bool remote = false;
    std::optional<int> onDemandPack;              // pack number; implies remote
    std::vector<std::string> labels;              // given to every entry of the group
    bool folderKeys = false;                      // each entry's folder ("UI/Main") becomes a label too
    std::vector<std::string> dependsOn;           // groups whose bundles the entries also need
    std::map<std::string, std::string> addresses; // file path -> key, for keys other than the path
};

struct ContentDescription {
    std::vector<ContentGroup> groups;
    bool bundleKeys = true;
    std::string localLoadPath = "{StreamingAssets}/addressable";
    std::string remoteLoadPath = "{RemoteLoadPath}";
    // Data assets of a class this process has not registered (the game's own classes, when its
    // code is not loaded here) are checked as documents only, with a warning, instead of failing.
    bool allowUnregisteredDataAssets = false;

    static std::optional<ContentDescription> Parse(std::string_view text, std::string *error);
};

struct ContentBuildResult {
    bool succeeded = false;
    std::string error;
    CatalogFile catalog;
    std::string catalogHash;
    std::vector<std::string> localBundles, remoteBundles;
    std::string packageFolder, cdnFolder; // the "addressable" folders written
    std::vector<std::string> warnings;
};

class ContentBuilder {
public:
    static ContentBuildResult Build(const std::string &contentFolder, const ContentDescription &description,
                                    const std::string &outputFolder);
    // "*" matches within one path segment, "**" across segments, "?" one character.
    static bool Matches(std::string_view pattern, std::string_view path);
};

} // namespace zemra
