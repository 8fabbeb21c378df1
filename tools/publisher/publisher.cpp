/*
 * Turns a loaded project into one hot version folder of the CDN tree and, on request, a package
 * folder. Publish checks the targets and code images, builds the content, gathers the listed files
 * in one plan, then either stages them under a hidden sibling folder or compares them with a hot
 * version already there. The package is staged from the same files, and renames put both in place
 * before the debug, app version and ver.config files are written. Helpers report errors by
 * throwing Failure, which Publish turns into an error text while Cleanup removes the staging
 * folders. The order matters: ver.config switches the live version, so it comes last.
 */
#include "publisher/publisher.h"

#include "publisher/game_content.h"

#include "zemra/boot/initialize_request.h"
#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/ed25519.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/hotcode/hot_code_runtime.h"

#include <fmt/format.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zemra {
namespace {

// Not derived from std::exception, so a handler for std::exception does not swallow it; Publish
// therefore catches both kinds separately.
struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string &message) { throw Failure{message}; }

// Reads errno, so call it straight after the failed system call, before anything else can
// overwrite the value.
std::string SystemError() { return std::strerror(errno); }

// Reads whole small files (lists, version texts); nullopt when absent or unreadable.
std::optional<std::string> ReadSmall(const fs::path &path) {
    std::error_code ec;
    // The error_code form returns false for a missing path instead of throwing, so a file that was
    // never published ends up as nullopt and not as an error.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    try {
        return Files::ReadAllText(path.string());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// Folders this publish creates and must remove again when it fails; disarmed once committed.
class Cleanup {
public:
    // Runs after success and failure alike. Staging folders go with everything in them, but
    // created parents go through fs::remove, which deletes a folder only when it is empty, so a
    // parent that has gained other content stays.
    ~Cleanup() {
        std::error_code ec;
        for (auto it = _remove.rbegin(); it != _remove.rend(); ++it) fs::remove_all(*it, ec);
        for (auto it = _createdParents.rbegin(); it != _createdParents.rend(); ++it) fs::remove(*it, ec);
    }
    void RemoveAlways(const fs::path &path) { _remove.push_back(path); }
    // Creates the folder and its missing parents, remembering the ones it made.
    void CreateFolders(const fs::path &folder) {
        std::vector<fs::path> missing;
        std::error_code ec;
        // Walks upwards until an existing folder is met, collecting the deepest first. For /a/b/c
        // with only /a present it collects /a/b/c, then /a/b. They are stored outermost first, and
        // the destructor's reverse walk then removes c before b, as fs::remove needs.
        for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            // The parent of the root is the root itself, so without this stop the walk could not
            // end there.
            if (p == p.parent_path()) break;
        }
        fs::create_directories(folder, ec);
        if (ec) Fail(fmt::format("cannot create {}: {}", folder.string(), ec.message()));
        _createdParents.insert(_createdParents.end(), missing.rbegin(), missing.rend());
    }
    // After the commit the created folders hold the publish: keep them.
    void KeepCreatedFolders() { _createdParents.clear(); }

private:
    std::vector<fs::path> _remove, _createdParents;
};

// A file of the hot version: written from memory or copied from a source file.
struct PlannedFile {
    std::string name;
    std::string bytes;  // when `source` is empty
    std::string source; // a file to copy as it is
    bool shipped = true;
};

// Running totals for the caller's callback. Plan only raises the totals; Bytes and FileDone report
// the whole state each time. The callback is held by reference, so it must outlive this object,
// and an empty one is skipped.
class Progress {
public:
    explicit Progress(const std::function<void(const PublishProgress &)> &callback) : _callback(callback) {}
    void Plan(size_t files, uint64_t bytes) {
        _state.totalFiles += files;
        _state.totalBytes += bytes;
    }
    void Bytes(uint64_t bytes) {
        _state.bytes += bytes;
        Report();
    }
    void FileDone() {
        ++_state.files;
        Report();
    }

private:
    void Report() {
        if (_callback) _callback(_state);
    }
    const std::function<void(const PublishProgress &)> &_callback;
    PublishProgress _state;
};

// 1048576 bytes: the size of the buffer Publish allocates once and reuses for each file it
// streams.
constexpr size_t kChunk = 1 << 20;

// Owns one descriptor and closes it when an exception unwinds. A negative value means there is
// none, which HashFile uses when it has no target.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return _fd; }
    // Gives up ownership, so a caller can close the descriptor itself and check the result without
    // the destructor closing the same number again.
    int Release() { return std::exchange(_fd, -1); }

private:
    int _fd;
};

void WriteAll(int fd, const char *data, size_t size, const std::string &path) {
    // write may accept only part of the data, so the loop moves on by what was taken: if 65536 of
    // 1048576 bytes are written, the next call starts there with 983040 left. An interrupted call
    // is repeated unchanged.
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) Fail(fmt::format("cannot write {}: {}", path, SystemError()));
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Streams `source` once: into `target` when given (created new), always through the hash.
ListedFile HashFile(const std::string &name, const std::string &source, const std::string *target,
                    std::vector<char> &buffer, Progress &progress) {
    FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.Get() < 0) Fail(fmt::format("cannot read {}: {}", source, SystemError()));
    ::posix_fadvise(in.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    // O_EXCL makes the open fail when the target exists, so two planned files with one name cannot
    // overwrite each other in the staging folder.
    FileDescriptor out(target ? ::open(target->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644) : -1);
    if (target && out.Get() < 0) Fail(fmt::format("cannot write {}: {}", *target, SystemError()));
    Md5 md5;
    ListedFile file{name, {}, 0};
    while (true) {
        ssize_t got = ::read(in.Get(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(fmt::format("cannot read {}: {}", source, SystemError()));
        if (got == 0) break;
        // Hash, copy and size are all fed from the same buffer, so the listed MD5 and size
        // describe the very bytes written even if the source changes during the run.
        md5.Update(buffer.data(), static_cast<size_t>(got));
        if (target) WriteAll(out.Get(), buffer.data(), static_cast<size_t>(got), *target);
        file.size += static_cast<uint64_t>(got);
        progress.Bytes(static_cast<uint64_t>(got));
    }
    // Closed by hand because close can report a write error that came late; the destructor would
    // drop it and the file would be listed as complete.
    if (target && ::close(out.Release()) != 0) Fail(fmt::format("cannot write {}: {}", *target, SystemError()));
    file.hash = md5.FinishHex();
    return file;
}

// In-memory counterpart of HashFile's copying: the path must not exist yet and its parent folder
// must.
void WriteNew(const fs::path &path, std::string_view bytes) {
    FileDescriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.Get() < 0) Fail(fmt::format("cannot write {}: {}", path.string(), SystemError()));
    WriteAll(out.Get(), bytes.data(), bytes.size(), path.string());
    if (::close(out.Release()) != 0) Fail(fmt::format("cannot write {}: {}", path.string(), SystemError()));
}

void CreateParent(const fs::path &path) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) Fail(fmt::format("cannot create {}: {}", path.parent_path().string(), ec.message()));
}

// A package copy is a copy, never a hard link: a later build step that edits the package in place
// must not change what the CDN serves under the listed MD5.
void Copy(const fs::path &from, const fs::path &to) {
    CreateParent(to);
    std::error_code ec;
    fs::copy_file(from, to, ec);
    // copy_file without options refuses an existing target, so a name that is already in the
    // package is an error here, not a silent replacement.
    if (ec) Fail(fmt::format("cannot copy {} to {}: {}", from.string(), to.string(), ec.message()));
}

// A rename moves the entry without copying the data, so both paths have to be on one file system.
// That is why staging folders sit beside their final places.
void Rename(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) Fail(fmt::format("cannot move {} to {}: {}", from.string(), to.string(), ec.message()));
}

// Leaves the writing to Files::WriteAllText and only turns its exception into a Failure, so
// callers see one kind of error.
void WriteAtomically(const fs::path &path, std::string_view text) {
    try {
        Files::WriteAllText(path.string(), text);
    } catch (const std::exception &e) {
        Fail(e.what());
    }
}

// Bundle name to hash. A missing or unparsable catalog gives an empty map, so in a comparison each
// bundle of the other side then counts as added or removed; the parse error itself is dropped
// because this only feeds the change report.
std::map<std::string, std::string> BundleHashes(const std::optional<std::string> &catalogText) {
    std::map<std::string, std::string> out;
    if (!catalogText) return out;
    std::string error;
    if (auto catalog = CatalogFile::Parse(*catalogText, "catalog.json", &error))
        for (const auto &bundle : catalog->bundles) out[bundle.name] = bundle.hash;
    return out;
}

// Additions and changes come first in the order of the new map, then removals. With before {a:1,
// b:2} and after {b:3, c:4} the result is b changed, c added, a removed. Equal values yield
// nothing.
template <typename Map> std::vector<PublishChange> Compare(const Map &before, const Map &after) {
    std::vector<PublishChange> changes;
    for (const auto &[name, value] : after) {
        auto old = before.find(name);
        if (old == before.end())
            changes.push_back({PublishChange::Kind::Added, name});
        else if (old->second != value)
            changes.push_back({PublishChange::Kind::Changed, name});
    }
    for (const auto &[name, value] : before)
        if (!after.count(name)) changes.push_back({PublishChange::Kind::Removed, name});
    return changes;
}

// What an earlier publish left in the package folder: refuse to replace anything else.
void CheckPackageFolder(const fs::path &package, const fs::path &out) {
    std::error_code ec;
    // Purely textual, so both paths must be absolute and normalized. /cdn/pkg relative to /cdn is
    // pkg, which counts as inside; /pkg relative to /cdn is ../pkg, which does not.
    auto inside = [](const fs::path &a, const fs::path &b) {
        auto rel = a.lexically_relative(b);
        return !rel.empty() && *rel.begin() != "..";
    };
    if (package == out || inside(package, out) || inside(out, package))
        Fail(fmt::format("the package folder {} and the CDN tree {} must not hold one another", package.string(),
                         out.string()));
    if (!fs::exists(package, ec)) return;
    if (!fs::is_directory(package, ec)) Fail(fmt::format("the package folder {} is not a folder", package.string()));
    // A new or empty folder may be used. Otherwise the bundleList.json that Publish writes into
    // each package, even one without bundles, is the mark that the folder may be replaced.
    if (fs::is_empty(package, ec)) return;
    if (!fs::is_regular_file(package / "addressable" / "bundleList.json", ec))
        Fail(fmt::format("the package folder {} holds files that no publish wrote (no addressable/bundleList.json); "
                         "name an empty or new folder",
                         package.string()));
}

// Removes what a publish that died (killed, power cut) left in `folder`: hidden folders named
// "." + a name (`stem` when given) + ".publishing", ".content" or ".old" + "-<pid>" whose process
// is gone.
void RemoveLeftovers(const fs::path &folder, const std::string &stem) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        // The last dash is taken because version names may hold dashes too: .1-2.publishing-4711
        // splits into .1-2.publishing and 4711.
        auto dash = name.rfind('-');
        if (!name.starts_with(".") || dash == std::string::npos) continue;
        std::string head = name.substr(0, dash);
        bool ours = false;
        // The length test demands at least one character between the leading dot and the kind.
        // With a stem the head must match exactly, so in a package's parent folder the leftovers
        // of other packages are left alone.
        for (std::string kind : {".publishing", ".content", ".old"})
            ours = ours || (head.size() > kind.size() + 1 && head.ends_with(kind) &&
                            (stem.empty() || head == "." + stem + kind));
        pid_t pid = 0;
        const char *digits = name.data() + dash + 1, *last = name.data() + name.size();
        auto [end, parsed] = std::from_chars(digits, last, pid);
        // The whole tail must be a number, so 12x or an overflowing value is skipped. Zero and
        // negative ids are refused because kill would take them as process groups.
        if (!ours || parsed != std::errc() || end != last || pid <= 0) continue;
        // Signal 0 sends nothing and only tests whether the process exists. Just ESRCH proves it
        // gone; a permission error means it runs under another user, and its folder must stay.
        if (::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ec);
    }
}

// Accepts the version this run is about to write, or one whose updateList.json is already in the
// tree, so that ver.config or debugVer.config does not come to name a version without files.
void CheckPublished(const fs::path &versionFolder, const std::string &version, const std::string &hotVersion,
                    const char *what) {
    std::error_code ec;
    if (version != hotVersion && !fs::is_regular_file(versionFolder / version / "updateList.json", ec))
        Fail(fmt::format("{} {} is neither this hot version nor one published in {}", what, version,
                         versionFolder.string()));
}

} // namespace

// Keeps the order of the files and puts one entry on each line. Names go through JsonValue for
// escaping, while hashes are hex and can be inserted as they are. An empty input still gives a
// valid object with an empty list.
std::string Publisher::UpdateListText(const std::vector<ListedFile> &files) {
    std::string text = "{\"list\": [";
    for (size_t i = 0; i < files.size(); ++i)
        text += fmt::format("{}\n  {{\"fileName\": {}, \"hash\": \"{}\", \"size\": {}}}", i ? "," : "",
                            JsonValue(files[i].fileName).ToJson(), files[i].hash, files[i].size);
    return text + "\n]}\n";
}

// Strict about the shape and the names, lenient about the rest: an entry without a string hash or
// an integer size keeps an empty hash or size 0, while one entry without a string fileName rejects
// the whole list.
std::optional<std::vector<ListedFile>> Publisher::ReadUpdateList(std::string_view text) {
    auto doc = JsonValue::TryParse(text);
    const JsonValue *list = doc && doc->IsObject() ? doc->Find("list") : nullptr;
    if (!list || !list->IsArray()) return std::nullopt;
    std::vector<ListedFile> files;
    for (const auto &item : list->Elements()) {
        const JsonValue *name = item.IsObject() ? item.Find("fileName") : nullptr;
        if (!name || !name->IsString()) return std::nullopt;
        ListedFile file{name->AsString(), {}, 0};
        if (const JsonValue *hash = item.Find("hash"); hash && hash->IsString()) file.hash = hash->AsString();
        if (const JsonValue *size = item.Find("size"); size && size->IsInteger())
            file.size = static_cast<uint64_t>(size->ToInt64());
        files.push_back(std::move(file));
    }
    return files;
}

// Throws none of the std::exception or Failure errors raised in the body: they end up in
// result.error, and ok is set only after the last write. Fields filled before a failure keep their
// values, so callers must look at ok first. Cleanup is declared outside the try block and so does
// its work after the error has been recorded.
PublishResult Publisher::Publish(const PublishProject &project, const PublishOptions &options) {
    PublishResult result;
    Cleanup cleanup;
    Progress progress(options.progress);
    try {
        std::error_code ec;
        // Made absolute and normalized because CheckPackageFolder compares this path with the
        // package path as text.
        const fs::path out = fs::absolute(options.out).lexically_normal();
        const fs::path versionFolder = out / project.version;
        const fs::path hotFolder = versionFolder / project.hotVersion;
        result.hotFolder = hotFolder.string();
        if (fs::exists(out, ec) && !fs::is_directory(out, ec)) Fail(fmt::format("{} is not a folder", out.string()));
        // Checked before anything is written: a live version other than this hot version must
        // already be in the same version folder, as when files are published ahead while players
        // stay on the older version.
        CheckPublished(versionFolder, project.liveVersion, project.hotVersion, "liveVersion");
        if (project.debug)
            CheckPublished(versionFolder, project.debug->version, project.hotVersion, "the debug version");
        std::optional<fs::path> package;
        if (options.package) {
            package = fs::absolute(*options.package).lexically_normal();
            CheckPackageFolder(*package, out);
        }

        // Inputs that are read whole first, so a bad one fails before anything is written.
        std::vector<PlannedFile> planned;
        if (!project.codeImages.empty()) {
            std::vector<std::string> images;
            // With the full capacity reserved, adding later images does not move the strings
            // already stored.
            images.reserve(project.codeImages.size());
            MergeFileData merged;
            for (const auto &path : project.codeImages) {
                auto bytes = Files::ReadAllBytes(path);
                images.emplace_back(bytes.begin(), bytes.end());
                std::string why;
                auto info = HotCodeRuntime::Inspect(images.back(), &why);
                if (!info) Fail(fmt::format("code image {} is not one the runtime loads: {}", path, why));
                // The project publishes for a single build mode, so one image of another mode
                // stops the run here, before any folder is created.
                if (info->buildMode != project.codeBuildMode)
                    Fail(fmt::format("code image {} was built with {}, and this project publishes for {}", path,
                                     HotCodeRuntime::BuildModeName(info->buildMode),
                                     HotCodeRuntime::BuildModeName(project.codeBuildMode)));
                // Packed under the bare file name and in project order; the load loop below uses
                // the same names and order.
                merged.data.Add(fs::path(path).filename().string(), images.back());
            }
            planned.push_back({"core.bytes", merged.Write(), {}, true});
            // The game's data-asset classes come with its code: loaded here when this build can
            // load it, its data assets are checked against those classes, and an image that would
            // fail in the code stage fails now.
            if (project.codeBuildMode == HotCodeRuntime::ProcessBuildMode()) {
                auto &runtime = HotCodeRuntime::Real();
                // The metadata of each module is loaded before the first image.
                for (const auto &module : kAotModules)
                    runtime.LoadMetadata(AotMetadataText(module), MetadataMode::Superset);
                for (size_t i = 0; i < images.size(); ++i) {
                    CodeLoadResult loaded =
                        runtime.LoadAssembly(fs::path(project.codeImages[i]).filename().string(), images[i]);
                    if (!loaded.ok) Fail(loaded.error);
                }
            }
        }

        // Decided once, before staging, and used to the end: when the folder is there its files
        // are only compared and nothing in it is written; otherwise it is staged and renamed into
        // place.
        bool exists = fs::is_directory(hotFolder, ec);
        RemoveLeftovers(versionFolder, "");
        if (package) RemoveLeftovers(package->parent_path(), package->filename().string());
        cleanup.CreateFolders(versionFolder);
        // The process id keeps two running publishes apart and lets RemoveLeftovers tell dead ones
        // from live ones. Hot version 5 in process 4711 stages in .5.publishing-4711; a change to
        // this pattern has to be made in RemoveLeftovers too.
        const std::string suffix = fmt::format("-{}", ::getpid());
        const fs::path staged = versionFolder / ("." + project.hotVersion + ".publishing" + suffix);
        const fs::path work = versionFolder / ("." + project.hotVersion + ".content" + suffix);
        // Registered before they exist, so a failure halfway through a build is covered as well.
        // After the commit the staged name is gone and its removal does nothing.
        cleanup.RemoveAlways(staged);
        cleanup.RemoveAlways(work);

        // Stays empty when the project has no content folder, so the bundle loops further down
        // simply do nothing.
        ContentBuildResult content;
        if (project.contentFolder) {
            ContentDescription description = project.content;
            description.allowUnregisteredDataAssets = true;
            content = ContentBuilder::Build(*project.contentFolder, description, work.string());
            if (!content.succeeded) Fail(content.error);
            result.warnings = content.warnings;
            for (const char *name : {"settings.json", "catalog.json", "catalog.hash"})
                planned.push_back(
                    {std::string("addressable/") + name, {}, (work / "package" / "addressable" / name).string(), true});
        }
        std::string gamesError;
        auto games = BuildGames(project, work.string(), &gamesError);
        if (!games) Fail(gamesError);
        result.warnings.insert(result.warnings.end(), games->warnings.begin(), games->warnings.end());
        // Bundles of every content share one folder on the CDN and one in the package.
        std::set<std::string> bundleNames(content.remoteBundles.begin(), content.remoteBundles.end());
        // Remote and local names go into one set, since a local bundle that shares its name with a
        // remote one must be caught as well; the loop over the games' bundles then fails on the
        // first name that cannot be inserted.
        bundleNames.insert(content.localBundles.begin(), content.localBundles.end());
        for (const auto &bundle : games->bundles)
            if (!bundleNames.insert(bundle.name).second)
                Fail(fmt::format("bundle {} is built twice (by a game and other content); give a group another name",
                                 bundle.name));
        for (const auto &file : project.files) {
            // The prefix is 12 characters long, so addressable/ui.bundle is looked up as
            // ui.bundle. Without the test a listed file could take the path a bundle is renamed
            // to.
            if (file.name.starts_with("addressable/") && bundleNames.count(file.name.substr(12)))
                Fail(fmt::format("the listed file {} has the name of a bundle", file.name));
            // Game content files are kept out of the plan, so they appear neither in the update
            // list nor among the shipped copies, and a name clash has to be looked for here.
            for (const auto &generated : games->files)
                if (file.name == generated.first)
                    Fail(fmt::format("the listed file {} has the name of a game content file", file.name));
            planned.push_back({file.name, {}, file.source, file.shipped});
        }

        for (const auto &file : planned) {
            uint64_t size = file.source.empty() ? file.bytes.size() : fs::file_size(file.source, ec);
            progress.Plan(1, size);
        }
        if (!exists) progress.Plan(content.remoteBundles.size(), 0); // moved, not copied

        // The hot version's files: staged under a temporary name, or compared with what is there.
        std::vector<char> buffer(kChunk);
        // Publishing an existing hot version again is allowed only when it would give the same
        // files. Sources are hashed without a target, so this branch writes nothing.
        if (exists) {
            for (const auto &file : planned) {
                result.listed.push_back(file.source.empty()
                                            ? ListedFile{file.name, Md5::Hex(file.bytes), file.bytes.size()}
                                            : HashFile(file.name, file.source, nullptr, buffer, progress));
                progress.FileDone();
            }
            auto published = ReadUpdateList(ReadSmall(hotFolder / "updateList.json").value_or(""));
            // The sizes are compared first, which keeps the index valid in both lists. Names and
            // hashes must then match position by position, so the same files in another order
            // count as different.
            bool same = published && published->size() == result.listed.size();
            for (size_t i = 0; same && i < published->size(); ++i)
                same = (*published)[i].fileName == result.listed[i].fileName &&
                       (*published)[i].hash == result.listed[i].hash;
            // The update list does not cover the game files, so these are compared byte for byte;
            // a missing one reads as nullopt and counts as different.
            for (const auto &[name, bytes] : games->files) same = same && ReadSmall(hotFolder / name) == bytes;
            if (!same)
                Fail(fmt::format("hot version {} is already published in {} with other files; publish these under a "
                                 "new hot version",
                                 project.hotVersion, versionFolder.string()));
            result.alreadyPublished = true;
            if (options.signingKey) {
                // The published text is used as it stands, not rebuilt from the entries, because
                // the signature covers the exact bytes together with the hot version. A missing
                // signature file reads as an empty text and leads to the warning.
                std::string list = ReadSmall(hotFolder / "updateList.json").value_or("");
                std::string signature = ReadSmall(hotFolder / "updateList.json.sig").value_or("");
                if (!Ed25519::Verify(Ed25519::PublicKeyOf(*options.signingKey),
                                     InitializeRequest::SignedListText(project.hotVersion, list), signature))
                    result.warnings.push_back(fmt::format(
                        "hot version {} is published without a signature of this key; clients that check it refuse "
                        "it: publish the files under a new hot version",
                        project.hotVersion));
            }
        } else {
            cleanup.CreateFolders(staged / "addressable");
            for (const auto &file : planned) {
                fs::path target = staged / file.name;
                // Listed names may contain folders, and WriteNew and HashFile do not create them.
                CreateParent(target);
                if (file.source.empty()) {
                    WriteNew(target, file.bytes);
                    progress.Bytes(file.bytes.size());
                    result.listed.push_back({file.name, Md5::Hex(file.bytes), file.bytes.size()});
                } else {
                    std::string path = target.string();
                    result.listed.push_back(HashFile(file.name, file.source, &path, buffer, progress));
                }
                progress.FileDone();
            }
            // Remote bundles are moved out of the work folder and get no entry in the update list.
            for (const auto &bundle : content.remoteBundles) {
                Rename(work / "cdn" / "addressable" / bundle, staged / "addressable" / bundle);
                progress.FileDone();
            }
            for (const auto &[name, bytes] : games->files) {
                CreateParent(staged / name);
                WriteNew(staged / name, bytes);
            }
            for (const auto &bundle : games->bundles)
                if (bundle.remote) Rename(bundle.path, staged / "addressable" / bundle.name);
            // The signature covers these very bytes and goes live with them.
            std::string list = UpdateListText(result.listed);
            // Written after the planned files because it needs their hashes and sizes.
            WriteNew(staged / "updateList.json", list);
            if (options.signingKey)
                WriteNew(
                    staged / "updateList.json.sig",
                    Ed25519::Sign(*options.signingKey, InitializeRequest::SignedListText(project.hotVersion, list)) +
                        "\n");
        }
        for (const auto &catalog : content.catalog.bundles) result.bundleBytes += static_cast<uint64_t>(catalog.size);
        result.remoteBundles = content.remoteBundles.size();
        result.shippedBundles = content.localBundles.size();
        for (const auto &bundle : games->bundles) {
            result.bundleBytes += bundle.size;
            // The conditional picks which counter to raise: a remote bundle counts for the CDN,
            // any other for the package.
            ++(bundle.remote ? result.remoteBundles : result.shippedBundles);
        }
        result.games = project.games.size();

        // The package, staged beside its final place.
        std::optional<fs::path> stagedPackage;
        if (package) {
            // Shares the parent of the final folder, so the swap at the end is a rename within
            // that folder.
            stagedPackage = package->parent_path() / ("." + package->filename().string() + ".publishing" + suffix);
            cleanup.RemoveAlways(*stagedPackage);
            cleanup.CreateFolders(*stagedPackage / "addressable");
            JsonValue bundleList = JsonValue::NewArray();
            for (const auto &bundle : content.localBundles) {
                Rename(work / "package" / "addressable" / bundle, *stagedPackage / "addressable" / bundle);
                bundleList.Append(bundle);
            }
            for (const auto &bundle : games->bundles)
                if (!bundle.remote) {
                    Rename(bundle.path, *stagedPackage / "addressable" / bundle.name);
                    bundleList.Append(bundle.name);
                }
            WriteNew(*stagedPackage / "addressable" / "bundleList.json", bundleList.ToJson());
            fs::create_directories(*stagedPackage / "hotcode", ec);
            for (const auto &file : project.metadataModules)
                WriteNew(*stagedPackage / AotMetadataPath(file), AotMetadataText(*FindAotModule(file)));
            // The staged hot version has not been renamed yet, so a new one is read from its
            // staging folder and an existing one from its final place. This has to run before the
            // commit, after which the staging name no longer exists.
            const fs::path &from = exists ? hotFolder : staged;
            for (const auto &file : planned)
                if (file.shipped) Copy(from / file.name, *stagedPackage / file.name);
        }

        // What the previous live version was, before anything changes.
        std::optional<std::string> previous = ReadSmall(versionFolder / "ver.config");
        // Nothing is compared when the live version is already this hot version. The name check
        // matters because the text of ver.config becomes part of a path: a value such as ../x must
        // not lead out of the version folder.
        if (previous && *previous != project.hotVersion && IsSafeVersionName(*previous)) {
            result.previousVersion = previous;
            fs::path before = versionFolder / *previous;
            // If the older list is missing or unreadable the old map stays empty, and each listed
            // file is reported as added.
            auto beforeList = ReadUpdateList(ReadSmall(before / "updateList.json").value_or(""));
            std::map<std::string, std::string> was, now;
            if (beforeList)
                for (const auto &file : *beforeList) was[file.fileName] = file.hash;
            for (const auto &file : result.listed) now[file.fileName] = file.hash;
            result.listChanges = Compare(was, now);
            result.bundleChanges =
                Compare(BundleHashes(ReadSmall(before / "addressable" / "catalog.json")),
                        BundleHashes(project.contentFolder ? std::optional(content.catalog.ToJson()) : std::nullopt));
        }

        // Commit: the hot version, the package, the debug and app version files, ver.config last.
        if (!exists) Rename(staged, hotFolder);
        // From here on the version folder holds a complete hot version, so a later failure must
        // not remove its parents. The staging folders are still removed.
        cleanup.KeepCreatedFolders();
        if (package) {
            fs::path old = package->parent_path() / ("." + package->filename().string() + ".old" + suffix);
            // The replaced package is deleted at the very end. If it is moved back first, the old
            // name no longer exists and there is nothing to delete.
            cleanup.RemoveAlways(old);
            bool had = fs::exists(*package, ec);
            if (had) Rename(*package, old);
            try {
                Rename(*stagedPackage, *package);
            } catch (const Failure &) {
                // Uses the error_code form so that trouble while restoring the former package does
                // not hide the failure being rethrown.
                if (had) fs::rename(old, *package, ec);
                throw;
            }
        }
        const fs::path debugVer = versionFolder / "debugVer.config", debugList = versionFolder / "debugList.config";
        if (project.debug) {
            std::string players;
            for (const auto &player : project.debug->players) players += player + "\n";
            // The player list is written before the version, so a debugVer.config created by this
            // run finds its list already there. Players p1 and p2 give two lines, each ended by a
            // newline.
            WriteAtomically(debugList, players);
            WriteAtomically(debugVer, project.debug->version);
        } else {
            // Without a debug section nobody is a debug player any more.
            for (const auto &path : {debugVer, debugList})
                if (fs::remove(path, ec)) result.removedDebugFiles.push_back(path.filename().string());
        }
        // Without this section an appversion.json from an earlier publish stays untouched, unlike
        // the debug files; a section with no entries writes an empty array.
        if (project.appVersions) {
            std::string text = "[";
            for (size_t i = 0; i < project.appVersions->size(); ++i) {
                const auto &item = (*project.appVersions)[i];
                JsonValue entry = JsonValue::NewObject();
                entry.Set("channel", item.channel);
                entry.Set("ver", item.ver);
                entry.Set("Max_ver", item.Max_ver);
                entry.Set("url", item.url);
                entry.Set("msg", item.msg);
                text += (i ? ",\n  " : "\n  ") + entry.ToJson();
            }
            // Placed beside the version folders, so this one file serves the whole tree and not
            // just the version being published.
            fs::create_directories(out / "ForServer", ec);
            WriteAtomically(out / "ForServer" / "appversion.json", text + "\n]\n");
        }
        // The switch to the live version, made when everything it may refer to is in place. A file
        // that already holds the same text is not rewritten.
        if (ReadSmall(versionFolder / "ver.config") != project.liveVersion)
            WriteAtomically(versionFolder / "ver.config", project.liveVersion);
        result.liveVersion = project.liveVersion;
        result.ok = true;
    } catch (const Failure &failure) {
        result.error = failure.message;
    } catch (const std::exception &e) {
        // Catches what library calls throw on their own, such as a code image that cannot be read.
        result.error = e.what();
    }
    return result;
}

} // namespace zemra
