// zemra-update: runs the boot's first hot-update stage (and with --code the second) headless
// against a CDN into a device folder, printing the boot's own log lines. Exit status (also in
// --help): 0 on Success, 1 when a stage failed (the request's error is the last line; a failure
// wins over the version gate's verdict), 2 for bad arguments, or when every stage succeeded and
// the version gate (--app-version) answered StopVersion.
#include "command-line/command_line.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/hot_update_check_version.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_code_request.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/ed25519.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using namespace zemra;

namespace {

struct Options {
    std::string cdn, package, data, version = "1.0.0", openId, publicKey;
    // Unset means the version gate was not asked for. Being set starts the gate, makes main wait
    // for its verdict and allows exit status 2 on StopVersion.
    std::optional<std::string> appVersion;
    bool code = false;
};

void Describe(CLI::App &app, Options &options) {
    // The check returns an empty string to accept the value and a message to reject it, so a
    // missing slash ends in Parse, before anything is downloaded.
    app.add_option("--cdn", options.cdn, "CDN base address, ending with a slash")
        ->type_name("URL")
        ->required()
        ->check([](const std::string &url) { return url.ends_with('/') ? "" : "must end with a slash"; });
    app.add_option("--package", options.package, "the package's streaming-assets folder (may be empty)")
        ->type_name("DIR")
        ->required();
    app.add_option("--data", options.data, "the persistent data folder to update (default: the user's)")
        ->type_name("DIR");
    app.add_option("--version", options.version, "resource version folder on the CDN")
        ->type_name("V")
        ->capture_default_str();
    app.add_option("--open-id", options.openId, "player id, for debug hot updates (default: the one stored in --data)")
        ->type_name("ID");
    app.add_option("--app-version", options.appVersion, "also run the app version gate for this installed version")
        ->type_name("X");
    app.add_flag("--code", options.code, "also run the code stage");
    app.add_option("--public-key", options.publicKey,
                   "base64 Ed25519 key that must have signed the update list (zemra-publish --keygen prints it)")
        ->type_name("KEY");
}

// Steps real frames until `done` holds.
void RunFrames(const std::function<bool()> &done) {
    auto last = std::chrono::steady_clock::now();
    // The condition is tested before the first step, so work that is already finished costs no
    // frame.
    while (!done()) {
        WebClient::Wait(10);
        auto now = std::chrono::steady_clock::now();
        // Step gets the measured time since the previous step, the wait above included, so timers
        // inside the engine follow the wall clock however long a frame took.
        Engine::Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

// Runs one stage's request; its error when it failed.
std::optional<std::string> RunStage(const std::shared_ptr<Request> &request) {
    // The result and the error are read after this wait, once the request reports its completion
    // as finished.
    RunFrames([&] { return request->CompletedFinished(); });
    if (request->result() == Request::Result::Success) return std::nullopt;
    // A request can end without success and without a message. The result's name then stands in,
    // so that the last line printed still says something.
    return request->error().empty() ? std::string(ToString(request->result())) : request->error();
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    CommandLine line("zemra-update", "--cdn URL --package DIR [options]",
                     "Runs the boot's first hot-update stage (with --code the code stage too) against a CDN\n"
                     "into a device folder, printing the boot's log lines.",
                     "exit status:\n"
                     "  0  every stage succeeded (and the version gate, if asked, did not say StopVersion)\n"
                     "  1  a stage failed; its error is the last line (this wins over any verdict of the gate)\n"
                     "  2  bad arguments, or every stage succeeded but the version gate said StopVersion");
    Describe(line.App(), options);
    // A status here means the program is to end now, and it does so before any global setting is
    // touched.
    if (auto status = line.Parse(argc, argv)) return *status;
    // An empty key means the option was not given and skips the test. A malformed one is reported
    // as a bad argument instead of surfacing later as a failed stage.
    if (!options.publicKey.empty() && !Ed25519::IsPublicKey(options.publicKey))
        return line.Fail("--public-key: not an Ed25519 public key (the base64 of 32 bytes that zemra-publish "
                         "--keygen prints)");
    // Standard error is switched off because the sink below prints every entry it gets to standard
    // output; with both on, lines could show up twice on a terminal.
    LogConsole::SetStderr(false);
    LogConsole::AddSink([](const LogEntry &entry) {
        const char *prefix = entry.level == LogLevel::Info      ? ""
                             : entry.level == LogLevel::Warning ? "warning: "
                                                                : "error: ";
        std::printf("%s%s\n", prefix, entry.message.c_str());
        // Flushed per entry so that a reader on a pipe, where stdout is fully buffered, sees the
        // log as it happens.
        std::fflush(stdout);
    });

    Application::SetStreamingAssetsPath(options.package);
    if (!options.data.empty()) Application::SetPersistentDataPath(options.data);
    if (options.appVersion) Application::SetVersion(*options.appVersion);
    auto settings = std::make_shared<GameConstConfig>();
    settings->OnlineCDN = options.cdn;
    settings->Version = options.version;
    settings->isHotUpdate = true;
    settings->UpdateListPublicKey = options.publicKey;
    GameConstConfigManager::SetConfig(settings);
    // These values are read back through the config manager, so SetConfig has to come first.
    HotUpdateConstConfig::CDN = GameConstConfigManager::Cdn();
    HotUpdateConstConfig::Version = GameConstConfigManager::Version();
    HotUpdateConstConfig::UpdateListPublicKey = settings->UpdateListPublicKey;

    // The framework's own module, then the fixed ones, each once.
    auto &patched = HotUpdateManager::PatchedAOTAssemblyList;
    patched.emplace_back(kAotModules[0].fileName);
    // The search covers the whole list built so far, so a fixed name is skipped both when it
    // equals the module added above and when it occurs twice among the fixed ones.
    for (const auto &name : HotUpdateConstConfig::FixAot)
        if (std::find(patched.begin(), patched.end(), name) == patched.end()) patched.push_back(name);

    Task<> gate;
    // The gate is started before the stages and not awaited here. It can progress during the
    // frames that RunStage steps, and main waits for whatever is left of it afterwards.
    if (options.appVersion) gate = HotUpdateCheckVersion::InitAppVersionConfig();

    auto *manager = HotUpdateManager::Instance();
    // Without --open-id, the id the game remembered on this device.
    manager->OpenId = options.openId.empty() ? HotUpdateConstConfig::CreateLocalOpenId().Value() : options.openId;
    auto failure = RunStage(manager->InitializeAsync(nullptr));
    // The code stage builds on the first one and is left out when that failed, so the error
    // reported is the first that occurred.
    if (!failure && options.code) failure = RunStage(manager->InitializeCodeRequestAsync(nullptr));

    int status = failure ? 1 : 0;
    if (options.appVersion) {
        // The gate is waited for even after a failed stage, because the verdict line is printed in
        // either case. It comes before the error, which has to stay the last line.
        RunFrames([&] { return gate.IsCompleted(); });
        std::printf("verdict %s\n", ToString(HotUpdateCheckVersion::VersionCheck).c_str());
        // The verdict changes the status when no stage failed: a failed stage with StopVersion
        // still gives 1, while success with StopVersion gives 2.
        if (!failure && HotUpdateCheckVersion::VersionCheck == VersionCheckType::StopVersion) status = 2;
    }
    if (failure) std::printf("%s\n", failure->c_str());
    ResetRegistry::ResetAll(); // tears the scene and every layer down before exit
    return status;
}
