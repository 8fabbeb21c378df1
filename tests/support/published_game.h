// The game under the end-to-end tests, published the way a game team does it: its project and
// content copied into a test folder (so a test can change them for a hot update), a signing key
// made and the tree written by the zemra-publish program, then read back (the live update list and
// catalog) to check what a device holds after a boot. E2EGame names the game and what shows that
// its code ran; TheGame() is the one zemra-boot embeds.
#pragma once

#include "zemra/platform/formats/json_value.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zemra::test {

struct E2EGame {
    std::filesystem::path project; // its zemra-publish project file, as built
    std::string launchLine;        // a line its "Launch" scene's code logs
    // Changes the config table addressed `configKey` in a copy of its content folder, for a hot
    // update (`scratch` is a folder for the change's own files); the game prints `configLine`
    // with the new value.
    std::string configKey;
    std::function<void(const std::filesystem::path &content, const std::filesystem::path &scratch)> changeConfig;
    std::string configLine;
};

const E2EGame &TheGame();

class PublishedGame {
public:
    PublishedGame(const E2EGame &game, const std::filesystem::path &folder);

    // The project file's description; changes go into the next Publish.
    JsonValue &Project() { return _project; }
    const std::filesystem::path &Content() const { return _content; }
    // The content file addressed "Launch".
    std::filesystem::path LaunchScene() const;
    // Adds a listed file only the CDN holds (devices download it on their first start).
    void AddCdnFile(const std::string &name, const std::string &bytes);
    // The hot update the tests publish: a new hot version whose code adds the patch image, whose
    // Launch scene places its behaviour, and whose config is the game's changed one.
    void ChangeForHotUpdate(const std::string &hotVersion);
    // Runs zemra-publish, writing the package folder too when asked; empty, or its output when it failed.
    std::string Publish(bool package);

    // zemra-boot with this game's package and public key, booting into `data` (the source, --cdn or
    // --serve, is the caller's to add).
    std::vector<std::string> BootCommand(const std::filesystem::path &data) const;

    const std::filesystem::path &Cdn() const { return _cdn; }
    const std::filesystem::path &Package() const { return _package; }
    const std::string &PublicKey() const { return _publicKey; }
    // The live hot version's folder as a request path: "/<version>/<hot>/".
    std::string HotPath() const;
    // The live update list: fileName -> MD5.
    std::map<std::string, std::string> Listed() const;
    // The live catalog's bundles: name -> MD5.
    std::map<std::string, std::string> Bundles() const;
    // The bundle that holds the catalog key (its first one).
    std::string BundleOf(const std::string &key) const;
    // What is wrong with a device's persistent folder: anything but the listed files (under their
    // last segment, with their MD5), the stored preferences, the game's archives and bundles of
    // the live catalog in the bundle cache (as <name>/<MD5>; with `earlierBundles`, intact earlier versions too). Empty
    // when it is right.
    std::vector<std::string> CheckPersistent(const std::filesystem::path &data, bool earlierBundles = false) const;

private:
    // A JSON file of the live hot version's folder.
    JsonValue LiveJson(const std::string &name) const;

    E2EGame _game;
    std::filesystem::path _folder, _content, _cdn, _package, _key;
    JsonValue _project;
    std::string _publicKey;
};

} // namespace zemra::test
