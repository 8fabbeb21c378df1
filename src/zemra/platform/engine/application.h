// What the engine tells the program about the installed application and the device: version text,
// platform, system language, internet reachability, the package's streaming-assets folder and the
// writable persistent-data folder, opening a URL and a quit request. The host program (and each
// test) sets every value; after a reset they are back to the defaults documented below. Folder
// paths use "/" and carry no trailing separator; "" means the folder is absent. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zemra {

enum class RuntimePlatform { MacOSPlayer, MacOSEditor, IOSPlayer, WindowsPlayer, WindowsEditor, Android, Other };
std::string ToString(RuntimePlatform platform);

enum class SystemLanguage {
    Chinese, // no variant given
    ChineseSimplified,
    ChineseTraditional,
    English,
    French,
    German,
    Japanese,
    Korean,
    Portuguese,
    Russian,
    Spanish,
    Vietnamese,
    Unknown,
};
std::string ToString(SystemLanguage language);

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
std::string ToString(NetworkReachability reachability);

class Application {
public:
    // Installed version text ("1.2.9"); "" by default.
    static const std::string &Version();
    static void SetVersion(std::string version);

    // Other (this build's own platform) by default.
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);

    // Unknown by default; the host sets it, typically from LanguageFromLocale(getenv("LANG")).
    static zemra::SystemLanguage SystemLanguage();
    static void SetSystemLanguage(zemra::SystemLanguage language);
    // Maps a POSIX locale name ("zh_CN.UTF-8", "pt_BR", "zh-Hant") to a language; Unknown otherwise.
    static zemra::SystemLanguage LanguageFromLocale(std::string_view locale);

    // ReachableViaLocalAreaNetwork by default (a desktop on a wired or wireless network).
    static NetworkReachability InternetReachability();
    static void SetInternetReachability(NetworkReachability reachability);

    // Read-only files shipped with the package. Default: UserDataDirectory() + "/zemra/streaming-assets".
    static const std::string &StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    // Writable folder that survives restarts (prefs, downloads, archives).
    // Default: UserDataDirectory() + "/zemra/persistent".
    static const std::string &PersistentDataPath();
    static void SetPersistentDataPath(std::string path);
    // The two folders as file:// URLs (Files::ToFileUrl); "" when the folder is absent.
    static std::string StreamingAssetsUrl();
    static std::string PersistentDataUrl();
    // $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share; "" when neither is set.
    static std::string UserDataDirectory();

    // Fire-and-forget: hands the URL to the handler. The default handler logs an info entry
    // "OpenURL: " + url (a headless machine has no browser); a null handler restores it.
    static void OpenURL(const std::string &url);
    static void SetOpenURLHandler(std::function<void(const std::string &)> handler);

    // Named values the host started the app with (a launcher's options, a phone's launch extras),
    // for the hot-loaded game to read; nullopt when the host did not set the name.
    static std::optional<std::string> LaunchArgument(const std::string &name);
    static void SetLaunchArgument(const std::string &name, std::string value);

    // Asks the host to end the program after the current frame; the host's loop reads
    // QuitRequested(), saves the preferences (PlayerPrefs::Save) and exits with ExitCode().
    // A second request keeps the first exit code.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
};

} // namespace zemra
