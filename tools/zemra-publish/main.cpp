// zemra-publish PROJECT --out DIR [--package DIR] [--sign-key FILE]: publishes a game project
// (docs/publishing.md) into the CDN tree DIR and, when asked, the package folder, then prints what
// it published and what changed against the hot version that was live before; --keygen FILE
// writes a signing key and prints its public key. On a terminal it shows progress (files and
// bytes) on stderr while it copies.
#include "command-line/command_line.h"
#include "publisher/publisher.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/formats/ed25519.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <unistd.h>

using namespace zemra;

namespace {

// Redraws one status line at most ten times a second.
class ProgressLine {
public:
    // Skips a redraw within 100 ms of the last one, except when all files are done, so the final
    // count is drawn however soon it comes.
    void Show(const PublishProgress &progress) {
        auto now = std::chrono::steady_clock::now();
        if (now - _last < std::chrono::milliseconds(100) && progress.files < progress.totalFiles) return;
        _last = now;
        // The carriage return and ESC[K go back to the first column and erase the line, so a
        // shorter text leaves nothing of a longer one behind. No newline follows; Clear removes
        // the text.
        std::fprintf(stderr, "\r\033[K%zu/%zu files, %s / %s", progress.files, progress.totalFiles,
                     Utility::FormatBytes(progress.bytes).c_str(), Utility::FormatBytes(progress.totalBytes).c_str());
        std::fflush(stderr);
        _shown = true;
    }
    // Writes nothing unless a line was drawn, which keeps escape codes out of stderr when it is no
    // terminal.
    void Clear() {
        if (_shown) std::fputs("\r\033[K", stderr);
    }

private:
    std::chrono::steady_clock::time_point _last{};
    bool _shown = false;
};

// Gives the totals first, then up to kShown names, one per line, marked +, ~ or -. Changes that
// are not named still count: 23 changes give 20 names and "... and 3 more".
std::string Changes(const std::vector<PublishChange> &changes) {
    constexpr size_t kShown = 20; // a long list ends with a count
    size_t counts[3] = {0, 0, 0};
    std::string names;
    for (const auto &change : changes) {
        // The index is the enum's value, so counts[0] is Added, counts[1] Changed and counts[2]
        // Removed; reordering Kind would swap the totals.
        ++counts[static_cast<int>(change.kind)];
        // The current change is already counted here, so the 20th is still named and the 21st is
        // the first left out.
        if (counts[0] + counts[1] + counts[2] > kShown) continue;
        const char *mark = change.kind == PublishChange::Kind::Added     ? "+"
                           : change.kind == PublishChange::Kind::Changed ? "~"
                                                                         : "-";
        names += fmt::format("\n    {} {}", mark, change.name);
    }
    if (changes.size() > kShown) names += fmt::format("\n    ... and {} more", changes.size() - kShown);
    return fmt::format("{} changed, {} added, {} removed{}", counts[1], counts[0], counts[2], names);
}

void PrintSummary(const PublishProject &project, const PublishResult &result, const PublishOptions &options) {
    uint64_t bytes = 0;
    for (const auto &file : result.listed) bytes += file.size;
    std::printf("%s %s/%s in %s\n", result.alreadyPublished ? "already published, unchanged:" : "published",
                project.version.c_str(), project.hotVersion.c_str(), options.out.c_str());
    std::printf("  listed files: %zu, %s\n", result.listed.size(), Utility::FormatBytes(bytes).c_str());
    // A version without bundles whose predecessor had some still gets the bundle lines, so their
    // removal shows up.
    bool bundles = result.remoteBundles + result.shippedBundles > 0 || !result.bundleChanges.empty();
    if (bundles)
        std::printf("  bundles: %zu remote, %zu shipped, %s\n", result.remoteBundles, result.shippedBundles,
                    Utility::FormatBytes(result.bundleBytes).c_str());
    if (result.games > 0)
        std::printf("  games: %zu, in %s/%s/games/Android\n", result.games, project.version.c_str(),
                    project.hotVersion.c_str());
    // Empty when ver.config named no other version before, as on a first publish or when the live
    // version is published again; there is then nothing to compare with.
    if (result.previousVersion) {
        std::printf("  files against %s: %s\n", result.previousVersion->c_str(), Changes(result.listChanges).c_str());
        if (bundles)
            std::printf("  bundles against %s: %s\n", result.previousVersion->c_str(),
                        Changes(result.bundleChanges).c_str());
    }
    std::printf("  ver.config: %s\n", result.liveVersion.c_str());
    if (project.debug)
        std::printf("  debug players: %zu, on %s\n", project.debug->players.size(), project.debug->version.c_str());
    for (const auto &removed : result.removedDebugFiles) std::printf("  removed %s\n", removed.c_str());
    if (options.package) std::printf("  package: %s\n", options.package->c_str());
}

} // namespace

int main(int argc, char **argv) {
    std::string projectPath, signKey, keygen;
    PublishOptions options;
    bool quiet = false;
    CommandLine line("zemra-publish", "PROJECT --out DIR [--package DIR] [--sign-key FILE] [--quiet]\n--keygen FILE",
                     "Publishes a game project (docs/publishing.md) into a CDN tree and, with --package, the\n"
                     "package folder. A new hot version goes live last, when ver.config is replaced; earlier\n"
                     "hot versions stay for the clients still on them. With --sign-key the update list of a\n"
                     "new hot version is signed (updateList.json.sig); give the boot the public key that\n"
                     "--keygen prints. --keygen FILE writes a new private key (readable by you only).",
                     "exit status:\n"
                     "  0  published, or already published with the same files\n"
                     "  1  the project or its inputs are bad, or writing failed: nothing was changed\n"
                     "  2  bad arguments");
    auto &app = line.App();
    // PROJECT and --out are not marked required, because --keygen runs without them; they are
    // checked by hand below, after the keygen branch has returned.
    auto *project = app.add_option("PROJECT", projectPath, "the project file (JSON)")->type_name("");
    auto *out = app.add_option("--out", options.out, "the CDN tree to publish into (created if missing)")->type_name("DIR");
    app.add_option("--sign-key", signKey, "sign the update list with this private key file")->type_name("FILE");
    app.add_option("--keygen", keygen, "write a new signing key to FILE, print its public key, and stop")
        ->type_name("FILE")
        ->excludes(project)
        ->excludes(out);
    // The option fills a std::optional, so leaving it out keeps it empty and no package folder is
    // asked for.
    app.add_option("--package", options.package, "the package folder to write (replaced whole)")->type_name("DIR");
    app.add_flag("--quiet", quiet, "print nothing on success");
    if (auto status = line.Parse(argc, argv)) return *status;
    if (!keygen.empty()) {
        try {
            auto keys = Ed25519::Generate();
            Ed25519::WritePrivateKeyFile(keygen, keys.privatePem);
            // The note goes to stderr and the key alone to stdout, so the key can be piped or
            // captured; --quiet drops just the note.
            if (!quiet) std::fprintf(stderr, "zemra-publish: wrote %s; its public key, for the boot settings:\n", keygen.c_str());
            std::printf("%s\n", keys.publicKey.c_str());
            return 0;
        } catch (const std::exception &e) {
            std::fprintf(stderr, "zemra-publish: %s\n", e.what());
            return 1;
        }
    }
    if (projectPath.empty()) return line.Fail("PROJECT is required");
    if (options.out.empty()) return line.Fail("--out is required");
    // The key is read before the project is loaded, so an unreadable key file ends the run before
    // anything is published.
    if (!signKey.empty()) {
        try {
            options.signingKey = Ed25519::ReadPrivateKeyFile(signKey);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "zemra-publish: %s\n", e.what());
            return 1;
        }
    }

    std::string error;
    auto loaded = PublishProject::Load(projectPath, &error);
    if (!loaded) {
        std::fprintf(stderr, "zemra-publish: %s\n", error.c_str());
        return 1;
    }
    // The callback holds a reference to `progress`, so it has to live until Publish returns. With
    // --quiet, or when stderr goes to a file, no callback is set and nothing is drawn.
    ProgressLine progress;
    if (!quiet && ::isatty(STDERR_FILENO)) options.progress = [&](const PublishProgress &p) { progress.Show(p); };
    PublishResult result = Publisher::Publish(*loaded, options);
    // Clears the status line before anything else is printed, or an error or warning would be
    // appended to it.
    progress.Clear();
    if (!result.ok) {
        std::fprintf(stderr, "zemra-publish: %s\n", result.error.c_str());
        return 1;
    }
    // Warnings appear even with --quiet, which here silences only the progress and the summary.
    for (const auto &warning : result.warnings) std::fprintf(stderr, "zemra-publish: warning: %s\n", warning.c_str());
    if (!quiet) PrintSummary(*loaded, result, options);
    return 0;
}
