// Publishes a game project (PublishProject) into a CDN tree and a package folder, the files the
// boot reads: <Version>/ver.config, debugVer.config/debugList.config, <Version>/<hot>/ with
// updateList.json (fileName, MD5 and size of each listed file), the listed files (core.bytes, the
// catalog files, the project's files) and addressable/ with the remote bundles, and
// ForServer/appversion.json, and each game's own content (game_content.h); the package gets
// addressable/bundleList.json, the shipped bundles, hotcode/*.bytes and copies of the listed files
// it ships. Called by zemra-publish and the tests. Guarantees: the same inputs give the same bytes;
// a new hot version is staged under a temporary name and renamed into place, the package folder is
// swapped whole, ver.config is replaced last and atomically, earlier hot versions stay; on any
// error nothing in --out or the package folder has changed. A hot version already published with
// the same files is left as it is; with other files it is refused. With a signing key the list of
// a new hot version goes live with its signature; an existing version that the key has not signed
// gets a warning. Errors come back in the result; nothing throws. Single-threaded.
#pragma once

#include "publisher/publish_project.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

struct PublishProgress {
    size_t files = 0, totalFiles = 0;   // files written or hashed so far, of all
    uint64_t bytes = 0, totalBytes = 0; // their bytes
};

struct PublishOptions {
    std::string out;                    // the CDN tree's root
    std::optional<std::string> package; // the package folder to write, when given
    // Called as files are written or hashed; the caller decides how often to show it.
    std::function<void(const PublishProgress &)> progress;
    // An Ed25519 private key (PEM): the update list of a new hot version is signed with it
    // (updateList.json.sig beside the list), as the boot checks it.
    std::optional<std::string> signingKey = std::nullopt;
};

struct ListedFile {
    std::string fileName;
    std::string hash; // lower-case hex MD5
    uint64_t size = 0;
};

struct PublishChange {
    enum class Kind { Added, Changed, Removed };
    Kind kind;
    std::string name;
};

struct PublishResult {
    bool ok = false;
    std::string error;
    std::string hotFolder;         // <out>/<Version>/<hot>
    bool alreadyPublished = false; // the hot version was there with the same files: left as it was
    std::vector<ListedFile> listed;
    size_t remoteBundles = 0, shippedBundles = 0;
    uint64_t bundleBytes = 0;
    size_t games = 0;                           // games with their own content (games/Android/)
    std::string liveVersion;                    // what ver.config names now
    std::optional<std::string> previousVersion; // what it named before, when it named another
    std::vector<PublishChange> listChanges;     // against the previous version's update list
    std::vector<PublishChange> bundleChanges;   // against the previous version's catalog
    std::vector<std::string> removedDebugFiles; // debug files of an earlier publish, removed
    std::vector<std::string> warnings;          // content that could be checked only in part
};

class Publisher {
public:
    static PublishResult Publish(const PublishProject &project, const PublishOptions &options);

    // The update list's text: one entry per line, keys fileName, hash, size, in list order.
    static std::string UpdateListText(const std::vector<ListedFile> &files);
    // Reads an update list written by UpdateListText (or by hand: size may be absent); nullopt when
    // the text is no such list.
    static std::optional<std::vector<ListedFile>> ReadUpdateList(std::string_view text);
};

} // namespace zemra
