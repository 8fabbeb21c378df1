// zemra-boot: the player-side program. It runs the engine's frame loop with the built-in boot scene
// (content/boot/Boot.scene), then the game's "Launch" scene. With no --cdn it publishes the sample
// game (or --project) into a cache folder and serves it from 127.0.0.1; --game-server and
// --game-server-key reach the game as launch arguments. On a terminal it shows the tips and progress
// and asks the dialogs; without one it prints plain log lines and declines a dialog nobody can answer
// (unless --yes). Exit status: 0 launched (and ran --frames/--seconds), 1 a stage failed and was not
// retried (or the launch failed or timed out), 2 bad arguments or a stop verdict; the reason is last.
#include "command-line/command_line.h"
#include "embedded_cdn.h"
#include "frame_stats.h"
#include "linux_bridge.h"
#include "player_view.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_ui_panel_manager.h"
#include "zemra/boot/language_type.h"
#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/boot/static_main.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/engine/weak_handle.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/ed25519.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace zemra;
namespace fs = std::filesystem;

namespace {

// Picks the first base that is set and not empty: the variable named by xdg, where fallback plays
// no part, then HOME with fallback, then the temporary folder. With XDG_CACHE_HOME unset and
// HOME=/home/u, the cache call gives /home/u/.cache/zemra. The folder is not created here.
fs::path HomeFolder(const char *xdg, const char *fallback) {
    if (const char *v = std::getenv(xdg); v && *v) return fs::path(v) / "zemra";
    if (const char *home = std::getenv("HOME"); home && *home) return fs::path(home) / fallback / "zemra";
    return fs::temp_directory_path() / "zemra";
}

// /proc/self/exe links to the running binary itself, so the folders found relative to it do not
// depend on the directory the program was started from. Only when the link cannot be read does the
// current directory stand in.
fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// Binds each option to its field in o, which has to outlive the parse because CLI11 writes through
// the references. A check returns an empty string to accept a value and an error text to refuse
// it.
void Describe(CLI::App &app, BootOptions &o) {
    app.add_option("--cdn", o.cdn, "CDN base address, ending with a slash (default: the sample game, served here)")
        ->type_name("URL")
        ->check([](const std::string &url) { return url.ends_with('/') ? "" : "must end with a slash"; });
    app.add_option("--serve", o.serve, "serve this published CDN tree from 127.0.0.1 instead (with --package)")
        ->type_name("DIR");
    app.add_option("--package", o.package, "the installed package's folder (default: the served game's)")
        ->type_name("DIR");
    app.add_option("--project", o.project, "publish and serve this zemra-publish project instead of the sample game")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--game-server", o.gameServer, "the game server the game signs in to (default: none, offline)")
        ->type_name("URL");
    app.add_option("--game-server-key", o.gameServerKey,
                   "the game server's app id and secret: a JSON file {\"appId\": ..., \"appSecret\": ...}")
        ->type_name("FILE")
        ->check(CLI::ExistingFile);
    app.add_option("--data", o.data, "persistent data folder (default: under the user's data folder)")
        ->type_name("DIR");
    app.add_option("--version", o.version, "resource version folder on the CDN")->capture_default_str();
    app.add_option("--language", o.language, "boot language: ZH_CN, ZH_TW, EN, JA, KO, DE, FR, RU, KS, PT")
        ->type_name("LANG")
        ->check([](const std::string &name) {
            // Value 0 is not on offer: the search starts at 1 and stops before End, the same range
            // in which main later looks up the name's number.
            for (int i = 1; i < static_cast<int>(LanguageType::End); ++i)
                if (name == ToString(static_cast<LanguageType>(i))) return std::string();
            return std::string("unknown language");
        });
    app.add_option("--public-key", o.publicKey, "check signed update lists with this key (base64 Ed25519)")
        ->type_name("KEY");
    app.add_option("--open-id", o.openId, "player id (for debug hot updates)")->type_name("ID");
    app.add_option("--app-version", o.appVersion, "installed app version the version gate checks")
        ->capture_default_str();
    app.add_option("--reachability", o.reachability, "network: wifi, carrier or none")
        ->check(CLI::IsMember({"wifi", "carrier", "none"}))
        ->capture_default_str();
    app.add_flag("--yes", o.yes, "answer every dialog: retry, consent, enter the game");
    app.add_option("--retries", o.retries, "how many times --yes answers retry")->capture_default_str();
    app.add_option("--frames", o.frames, "run the game this many frames after launch, then quit");
    app.add_option("--seconds", o.seconds, "run the game this long after launch, then quit");
    app.add_option("--boot-timeout", o.bootTimeout, "give up if the game has not launched by then (seconds)")
        ->capture_default_str();
    app.add_flag("--uncapped", o.uncapped,
                 "frames as fast as possible, each one frame of the target rate long (headless)");
    app.add_option("--screenshots", o.screenshots, "write each boot screen and the game's first screen as PNG")
        ->type_name("DIR");
    app.add_flag("--log-json", o.logJson, "log lines as JSON objects");
    app.add_flag("--frame-stats", o.frameStats, "print the boot's and the game's frame times at the end");
}

} // namespace

int main(int argc, char **argv) {
    BootOptions options;
    CommandLine line("zemra-boot", "[options]",
                     "Boots a game as a player's device does: boot screens, version gate, hot update, then\n"
                     "the game's Launch scene. With no --cdn it publishes the sample game (examples/sample-game)\n"
                     "into a cache folder and serves it from 127.0.0.1.",
                     "exit status:\n"
                     "  0  the game launched (and ran --frames/--seconds)\n"
                     "  1  a stage failed and was not retried, a dialog could not be answered, the launch\n"
                     "     failed or --boot-timeout passed\n"
                     "  2  bad arguments, or the version gate blocked this app version");
    Describe(line.App(), options);
    if (auto status = line.Parse(argc, argv)) return *status;
    // Tests whether the options were given, not their values: --frames 0 together with --seconds 5
    // is refused too.
    if (options.frames && options.seconds) return line.Fail("--frames and --seconds exclude each other");
    if (!options.publicKey.empty() && !Ed25519::IsPublicKey(options.publicKey))
        return line.Fail("--public-key: not an Ed25519 public key (the base64 of 32 bytes that zemra-publish "
                         "--keygen prints)");
    // These checks have to stay ahead of the code that chooses a server, because that code fills
    // in options.cdn and options.package itself, and the two would no longer tell what was asked
    // for on the command line.
    if (!options.cdn.empty() && options.package.empty()) return line.Fail("--cdn needs --package");
    // A tree served as it is brings no package folder with it, unlike a project published here, so
    // the caller has to name one.
    if (!options.serve.empty() && (options.package.empty() || !options.cdn.empty()))
        return line.Fail("--serve needs --package and excludes --cdn");
    if ((!options.cdn.empty() || !options.serve.empty()) && !options.project.empty())
        return line.Fail("--project excludes --cdn and --serve");
    if (options.gameServer.empty() != options.gameServerKey.empty())
        return line.Fail("--game-server and --game-server-key go together");

    // Both ends must be a terminal: the status line is drawn on stdout and dialog answers are read
    // from stdin, so a pipe on either side gives plain lines and no questions.
    PlayerView view(options, isatty(STDOUT_FILENO) && isatty(STDIN_FILENO));
    std::unique_ptr<EmbeddedCdn> embedded;
    const fs::path exe = ExecutableFolder();
    if (!options.serve.empty()) {
        std::string error;
        embedded = EmbeddedCdn::Serve(options.serve, error);
        if (!embedded) return view.Finish(1, error);
        options.cdn = embedded->Url();
        view.Line("serving " + options.serve + " at " + options.cdn);
    } else if (options.cdn.empty()) {
        // Each project gets a cache of its own, named after its folder.
        const fs::path project =
            options.project.empty() ? exe / ".." / "sample-game" / "game.json" : fs::absolute(options.project);
        // For /opt/z/bin/../sample-game/game.json the normalised path is
        // /opt/z/sample-game/game.json and the name is sample-game. A --project path was made
        // absolute above, since a bare game.json would have no parent folder to take a name from.
        const std::string name = project.lexically_normal().parent_path().filename().string();
        std::string error;
        embedded = EmbeddedCdn::Start(project.lexically_normal().string(),
                                      (HomeFolder("XDG_CACHE_HOME", ".cache") / name).string(), error);
        if (!embedded) return view.Finish(1, error);
        // The URL, package and key come from one publish and belong together. The key replaces one
        // given with --public-key, because these lists are signed with the cache's own key.
        options.cdn = embedded->Url();
        options.package = embedded->Package();
        options.publicKey = embedded->PublicKey();
        view.Line("serving " + name + " at " + options.cdn);
    }
    if (options.data.empty()) options.data = (HomeFolder("XDG_DATA_HOME", ".local/share") / "persistent").string();
    std::error_code ec;
    fs::create_directories(options.data, ec);
    if (ec) return view.Finish(1, "cannot create the data folder " + options.data + ": " + ec.message());

    // The settings from here down to the bridge are made before the boot scene loads, so its first
    // frame already finds the folders, version, network state and config.
    Resources::SetFolder((exe / ".." / "boot-resources").lexically_normal().string());
    Application::SetStreamingAssetsPath(options.package);
    Application::SetPersistentDataPath(options.data);
    Application::SetVersion(options.appVersion);
    Application::SetInternetReachability(
        options.reachability == "wifi"      ? NetworkReachability::ReachableViaLocalAreaNetwork
        : options.reachability == "carrier" ? NetworkReachability::ReachableViaCarrierDataNetwork
                                            : NetworkReachability::NotReachable);
    Screen::SetSize(HotUpdateUIPanelManager::DesignWidth, HotUpdateUIPanelManager::DesignHeight);
    // The parse has already refused unknown names, so the search finds a number. Without
    // --language the stored preference is left alone; a number written here is saved with the
    // other preferences when the app quits.
    if (!options.language.empty())
        for (int i = 1; i < static_cast<int>(LanguageType::End); ++i)
            if (options.language == ToString(static_cast<LanguageType>(i))) PlayerPrefs::SetInt("LanguageType", i);
    if (!options.gameServer.empty()) {
        Application::SetLaunchArgument("game-server", options.gameServer);
        // Absolute, so that the file is found whatever the working directory is when the game
        // opens it.
        Application::SetLaunchArgument("game-server-key", fs::absolute(options.gameServerKey).string());
    }
    if (!options.openId.empty()) PlayerPrefs::SetString(HotUpdateConstConfig::LocalOpenIdKey, options.openId);
    auto settings = std::make_shared<GameConstConfig>();
    settings->OnlineCDN = options.cdn;
    settings->Version = options.version;
    settings->isHotUpdate = true;
    settings->UpdateListPublicKey = options.publicKey;
    GameConstConfigManager::SetConfig(settings);

    RegisterLinuxBridge();
    try {
        // Only starts the boot; the frame loop below carries it on. A ZemraException here ends the
        // run before the first frame, with status 1.
        StaticMain::LoadBootScene();
    } catch (const ZemraException &e) {
        return view.Finish(1, e.Message());
    }

    // Starts the clock just before the loop, so the first measured dt is close to zero and leaves
    // out the setup and the publishing.
    auto last = std::chrono::steady_clock::now();
    std::optional<int> status;
    FrameStats frames;
    bool scanned = false;
    while (!status) {
        auto start = std::chrono::steady_clock::now();
        // Read every frame: the game's module host sets its own rate once it starts.
        const float frameLength = 1.0f / static_cast<float>(Time::TargetFrameRate() > 0 ? Time::TargetFrameRate() : 60);
        // Uncapped frames report a fixed length, whatever they took: at 60 frames a second dt is
        // 1/60 s, so --seconds 2 is about 120 frames. Otherwise dt is the real time since the last
        // frame began, waiting included.
        float dt = frameLength;
        if (!options.uncapped) dt = std::chrono::duration<float>(start - last).count();
        last = start;
        // Read before the step, because AfterFrame may turn it true: the frame in which the launch
        // completes still counts as a boot frame.
        const bool game = view.Launched();
        // Also read before the step, so a frame that takes in the last transfer still counts as
        // one with files arriving.
        const bool arriving = WebClient::RunningCount() + WebClient::QueuedCount() + WebClient::PendingCount() > 0;
        Engine::Step(dt);
        status = view.AfterFrame(dt);
        // True in one frame at most: scanned then stays set, so the long scan is set apart once
        // and later frames count normally.
        const bool scanFrame = !scanned && LoadOnDemandManager::SingleInitIsFinished();
        scanned = scanned || scanFrame;
        // Measures the step and the view's work, drawing and screenshots included, but not the
        // wait below.
        frames.Add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(), game,
                   arriving, scanFrame);
        if (!status) {
            // Uncapped frames go as fast as the transfers and worker jobs in flight allow, so a
            // frame count means the same on a busy machine as on an idle one.
            if (options.uncapped)
                WebClient::Wait(1);
            else
                WebClient::WaitUntil(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                 std::chrono::duration<float>(frameLength)));
        }
    }
    // The app quits as a phone's would: its objects are torn down, the newest first (the game saves
    // in OnDestroy), while every layer is still up; then the preferences are saved.
    // Held weakly: a root's teardown frees its subtree, which may hold objects older than it.
    std::vector<WeakHandle<SceneObject>> objects;
    for (SceneObject *object : Engine::Objects()) objects.emplace_back(object);
    // Children are skipped and go with their root. With A, its child B and then C, the order is C,
    // B passed over, then A together with B; a handle whose object is already gone yields null.
    for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        if (SceneObject *alive = object->Get(); alive && !alive->Parent()) Engine::DestroyImmediate(alive);
    // Comes after the teardown, so that preferences written in OnDestroy are saved as well.
    PlayerPrefs::Save();
    if (options.frameStats) view.Line(frames.Summary());
    const std::string reason = view.Reason();
    ResetRegistry::ResetAll();           // the scene and every layer go down before the server stops
    return view.Finish(*status, reason); // the reason is the last line
}
