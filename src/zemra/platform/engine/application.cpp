/*
 * Keeps one process-wide record of application and device facts, which the static getters read and
 * the setters overwrite. The record is built on first use, when its two default folders are worked
 * out from the environment, and is replaced by a fresh one on reset. Folder setters trim trailing
 * slashes before storing, and the URL getters build on the stored paths, with an empty string
 * standing for an absent folder throughout. Locale parsing and the user data lookup work without
 * the record. Nothing is locked, so calls must stay on one thread.
 */
#include "zemra/platform/engine/application.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace zemra {
namespace {

// Passes the empty result on, so a missing base directory yields an absent folder and not the
// bogus path "/zemra/persistent".
std::string DefaultFolder(const char *leaf) {
    std::string data = Application::UserDataDirectory();
    return data.empty() ? std::string() : data + "/zemra/" + leaf;
}

// The member initializers are the documented defaults. They run for every new AppState, so a reset
// reads XDG_DATA_HOME and HOME again.
struct AppState {
    std::string version;
    RuntimePlatform platform = RuntimePlatform::Other;
    SystemLanguage language = SystemLanguage::Unknown;
    NetworkReachability reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string streamingAssetsPath = DefaultFolder("streaming-assets");
    std::string persistentDataPath = DefaultFolder("persistent");
    std::function<void(const std::string &)> openUrl;
    std::map<std::string, std::string> launchArguments;
    bool quitRequested = false;
    int exitCode = 0;
};

// The reset hook is registered once, on the first call; until then there is no state to restore.
// Building AppState calls Application::UserDataDirectory(), which must therefore never call
// State(): re-entering the initialization of a function-local static is undefined behaviour.
AppState &State() {
    static AppState state;
    static const bool registered = ResetRegistry::Register("Application", [] { state = AppState{}; });
    (void)registered;
    return state;
}

// Folder paths are kept without a trailing "/" so that callers can append "/name".
std::string TrimFolder(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The size check keeps the root folder: "/data//" becomes "/data", but "/" stays "/".
    return path;
}

} // namespace

std::string ToString(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::MacOSPlayer:
        return "MacOSPlayer";
    case RuntimePlatform::MacOSEditor:
        return "MacOSEditor";
    case RuntimePlatform::IOSPlayer:
        return "IOSPlayer";
    case RuntimePlatform::WindowsPlayer:
        return "WindowsPlayer";
    case RuntimePlatform::WindowsEditor:
        return "WindowsEditor";
    case RuntimePlatform::Android:
        return "Android";
    case RuntimePlatform::Other:
        return "Other";
    }
    // Reached only by a value that matches no enumerator, such as a bad cast. With no default
    // case, compilers can warn when a new enumerator lacks a name here.
    return "?";
}

std::string ToString(SystemLanguage language) {
    switch (language) {
    case SystemLanguage::Chinese:
        return "Chinese";
    case SystemLanguage::ChineseSimplified:
        return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
        return "ChineseTraditional";
    case SystemLanguage::English:
        return "English";
    case SystemLanguage::French:
        return "French";
    case SystemLanguage::German:
        return "German";
    case SystemLanguage::Japanese:
        return "Japanese";
    case SystemLanguage::Korean:
        return "Korean";
    case SystemLanguage::Portuguese:
        return "Portuguese";
    case SystemLanguage::Russian:
        return "Russian";
    case SystemLanguage::Spanish:
        return "Spanish";
    case SystemLanguage::Vietnamese:
        return "Vietnamese";
    case SystemLanguage::Unknown:
        return "Unknown";
    }
    return "?";
}

std::string ToString(NetworkReachability reachability) {
    switch (reachability) {
    case NetworkReachability::NotReachable:
        return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork:
        return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
        return "ReachableViaLocalAreaNetwork";
    }
    return "?";
}

const std::string &Application::Version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
RuntimePlatform Application::Platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }
zemra::SystemLanguage Application::SystemLanguage() { return State().language; }
// The parameter type needs its zemra:: prefix, because inside the class scope plain SystemLanguage
// finds the getter of that name.
void Application::SetSystemLanguage(zemra::SystemLanguage language) { State().language = language; }
NetworkReachability Application::InternetReachability() { return State().reachability; }
void Application::SetInternetReachability(NetworkReachability reachability) { State().reachability = reachability; }

zemra::SystemLanguage Application::LanguageFromLocale(std::string_view locale) {
    // "ll", "ll_CC", "ll-Script", "ll_CC.charset@modifier": only language, script and region matter.
    std::string lower;
    for (char c : locale) {
        if (c == '.' || c == '@') break;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c) == '-' ? '_' : c));
    }
    // Without a "_" find() gives npos and the whole text is the language. "zh-Hant" has become
    // "zh_hant" here, so lang is "zh" and rest is "hant".
    std::string lang = lower.substr(0, lower.find('_'));
    std::string rest = lower.size() > lang.size() ? lower.substr(lang.size() + 1) : std::string();
    using L = zemra::SystemLanguage;
    if (lang == "zh") {
        if (rest.empty()) return L::Chinese;
        // The script may be followed by a region, as in "hant_hk", so it is searched for, while a
        // region must be the whole rest. "zh_Hans_TW" leaves "hans_tw", matches neither test and
        // counts as simplified.
        if (rest.find("hant") != std::string::npos || rest == "tw" || rest == "hk" || rest == "mo")
            return L::ChineseTraditional;
        return L::ChineseSimplified;
    }
    static const std::pair<const char *, L> table[] = {
        {"en", L::English},    {"fr", L::French},  {"de", L::German},  {"ja", L::Japanese},   {"ko", L::Korean},
        {"pt", L::Portuguese}, {"ru", L::Russian}, {"es", L::Spanish}, {"vi", L::Vietnamese},
    };
    // Only the language part is compared, so "pt_BR" and "pt" both give Portuguese, while "C" or
    // an empty locale falls through to Unknown.
    for (const auto &[code, language] : table)
        if (lang == code) return language;
    return L::Unknown;
}

const std::string &Application::StreamingAssetsPath() { return State().streamingAssetsPath; }
void Application::SetStreamingAssetsPath(std::string path) {
    State().streamingAssetsPath = TrimFolder(std::move(path));
}
const std::string &Application::PersistentDataPath() { return State().persistentDataPath; }
void Application::SetPersistentDataPath(std::string path) { State().persistentDataPath = TrimFolder(std::move(path)); }

std::string Application::StreamingAssetsUrl() {
    // An absent folder must stay "" for callers that test for it, so the empty path is never
    // handed to ToFileUrl.
    return StreamingAssetsPath().empty() ? std::string() : Files::ToFileUrl(StreamingAssetsPath());
}
std::string Application::PersistentDataUrl() {
    return PersistentDataPath().empty() ? std::string() : Files::ToFileUrl(PersistentDataPath());
}

std::string Application::UserDataDirectory() {
    const char *xdg = std::getenv("XDG_DATA_HOME");
    // An empty or relative value fails the leading "/" test and falls through to HOME.
    if (xdg && xdg[0] == '/') return TrimFolder(xdg);
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/') return TrimFolder(std::string(home)) + "/.local/share";
    return {};
}

void Application::OpenURL(const std::string &url) {
    // Copy: the handler may replace itself.
    auto handler = State().openUrl;
    // An empty std::function tests false here; calling it would throw std::bad_function_call.
    if (handler)
        handler(url);
    else
        LogConsole::Info("OpenURL: " + url);
}

void Application::SetOpenURLHandler(std::function<void(const std::string &)> handler) {
    State().openUrl = std::move(handler);
}

std::optional<std::string> Application::LaunchArgument(const std::string &name) {
    // find() leaves the map unchanged for an unknown name, where operator[] would add an empty
    // entry. A name set to "" therefore still differs from one never set.
    auto found = State().launchArguments.find(name);
    if (found == State().launchArguments.end()) return std::nullopt;
    return found->second;
}

void Application::SetLaunchArgument(const std::string &name, std::string value) {
    State().launchArguments[name] = std::move(value);
}

void Application::Quit(int exitCode) {
    auto &s = State();
    // After Quit() a later Quit(3) is ignored and ExitCode() stays 0. Since 0 is also the default,
    // the code means something only once QuitRequested() is true.
    if (s.quitRequested) return;
    s.quitRequested = true;
    s.exitCode = exitCode;
}

bool Application::QuitRequested() { return State().quitRequested; }
int Application::ExitCode() { return State().exitCode; }

} // namespace zemra
