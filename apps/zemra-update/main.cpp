// zemra-update: runs the boot's first hot-update stage (and with --code the second) headless
// against a CDN into a device folder, printing the boot's own log lines. Exit status (also in
// --help): 0 on Success, 1 when a stage failed (the request's error is the last line; a failure
// wins over the version gate's verdict), 2 for bad arguments, or when every stage succeeded and
// the version gate (--app-version) answered StopVersion.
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
#include "zemra/platform/hotcode/aot_modules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>

using namespace zemra;

namespace {

constexpr const char *Usage =
    "usage: zemra-update --cdn URL --package DIR [--data DIR] [--version V] [--open-id ID]\n"
    "                    [--app-version X] [--code]\n"
    "  --cdn URL          CDN base address, ending with a slash\n"
    "  --package DIR      the package's streaming-assets folder (may be empty)\n"
    "  --data DIR         the persistent data folder to update (default: the user's)\n"
    "  --version V        resource version folder on the CDN (default 1.0.0)\n"
    "  --open-id ID       player id, for debug hot updates (default: the one stored in --data)\n"
    "  --app-version X    also run the app version gate for this installed version\n"
    "  --code             also run the code stage\n"
    "  -h, --help         print this help\n"
    "exit status:\n"
    "  0  every stage succeeded (and the version gate, if asked, did not say StopVersion)\n"
    "  1  a stage failed; its error is the last line (this wins over any verdict of the gate)\n"
    "  2  bad arguments, or every stage succeeded but the version gate said StopVersion\n";

struct Options {
    std::string cdn, package, data, version = "1.0.0", openId;
    std::optional<std::string> appVersion;
    bool code = false;
    bool help = false;
};

std::optional<Options> Parse(int argc, char **argv, std::string &error) {
    Options options;
    std::map<std::string, std::string *> valued = {{"--cdn", &options.cdn},
                                                   {"--package", &options.package},
                                                   {"--data", &options.data},
                                                   {"--version", &options.version},
                                                   {"--open-id", &options.openId}};
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
            return options;
        } else if (arg == "--code") {
            options.code = true;
        } else if (arg == "--app-version" || valued.count(arg)) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return std::nullopt;
            }
            if (arg == "--app-version")
                options.appVersion = argv[++i];
            else
                *valued[arg] = argv[++i];
        } else {
            error = "unknown argument " + arg;
            return std::nullopt;
        }
    }
    if (options.cdn.empty())
        error = "--cdn is required";
    else if (options.package.empty())
        error = "--package is required";
    else if (options.cdn.back() != '/')
        error = "--cdn must end with a slash";
    if (!error.empty()) return std::nullopt;
    return options;
}

// Steps real frames until `done` holds.
void RunFrames(const std::function<bool()> &done) {
    auto last = std::chrono::steady_clock::now();
    while (!done()) {
        WebClient::Wait(10);
        auto now = std::chrono::steady_clock::now();
        Engine::Step(std::chrono::duration<float>(now - last).count());
        last = now;
    }
}

// Runs one stage's request; its error when it failed.
std::optional<std::string> RunStage(const std::shared_ptr<Request> &request) {
    RunFrames([&] { return request->CompletedFinished(); });
    if (request->result() == Request::Result::Success) return std::nullopt;
    return request->error().empty() ? std::string(ToString(request->result())) : request->error();
}

} // namespace

int main(int argc, char **argv) {
    std::string error;
    auto options = Parse(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "zemra-update: %s\n%s", error.c_str(), Usage);
        return 2;
    }
    if (options->help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    LogConsole::SetStderr(false);
    LogConsole::AddSink([](const LogEntry &entry) {
        const char *prefix = entry.level == LogLevel::Info      ? ""
                             : entry.level == LogLevel::Warning ? "warning: "
                                                                : "error: ";
        std::printf("%s%s\n", prefix, entry.message.c_str());
        std::fflush(stdout);
    });

    Application::SetStreamingAssetsPath(options->package);
    if (!options->data.empty()) Application::SetPersistentDataPath(options->data);
    if (options->appVersion) Application::SetVersion(*options->appVersion);
    auto settings = std::make_shared<GameConstConfig>();
    settings->OnlineCDN = options->cdn;
    settings->Version = options->version;
    settings->isHotUpdate = true;
    GameConstConfigManager::SetConfig(settings);
    HotUpdateConstConfig::CDN = GameConstConfigManager::Cdn();
    HotUpdateConstConfig::Version = GameConstConfigManager::Version();

    // The framework's own module, then the fixed ones, each once.
    auto &patched = HotUpdateManager::PatchedAOTAssemblyList;
    patched.emplace_back(kAotModules[0].fileName);
    for (const auto &name : HotUpdateConstConfig::FixAot)
        if (std::find(patched.begin(), patched.end(), name) == patched.end()) patched.push_back(name);

    Task<> gate;
    if (options->appVersion) gate = HotUpdateCheckVersion::InitAppVersionConfig();

    auto *manager = HotUpdateManager::Instance();
    // Without --open-id, the id the game remembered on this device.
    manager->OpenId = options->openId.empty() ? HotUpdateConstConfig::CreateLocalOpenId().Value() : options->openId;
    auto failure = RunStage(manager->InitializeAsync(nullptr));
    if (!failure && options->code) failure = RunStage(manager->InitializeCodeRequestAsync(nullptr));

    int status = failure ? 1 : 0;
    if (options->appVersion) {
        RunFrames([&] { return gate.IsCompleted(); });
        std::printf("verdict %s\n", ToString(HotUpdateCheckVersion::VersionCheck));
        if (!failure && HotUpdateCheckVersion::VersionCheck == VersionCheckType::StopVersion) status = 2;
    }
    if (failure) std::printf("%s\n", failure->c_str());
    ResetRegistry::ResetAll(); // tears the scene and every layer down before exit
    return status;
}
