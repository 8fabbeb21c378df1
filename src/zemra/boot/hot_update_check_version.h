// The app version gate: compares the installed application version with the CDN's per-channel
// version list and publishes a verdict in VersionCheck, which the boot polls. StopVersion blocks
// the listed versions (whole versions: the list is split at every character that cannot belong
// to one); SkpVersion offers a newer version; Run lets the game start. When the list cannot be fetched, is empty or has no entry for this build's channel, the
// verdict is Run with a warning: an outage must not lock every player out. Main thread only.
#pragma once

#include "zemra/platform/tasks/task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

enum class VersionCheckType : int32_t { None = 0, Run = 1, StopVersion = 2, SkpVersion = 3 };
std::string ToString(VersionCheckType type);

enum class ZemraChannel : int32_t {
    Android = 1,
    iOS = 2,
    WX = 3,
    TapTap = 10,
    HaoYou = 11,
    Android4399 = 17,
    Test = 25,
    Pelton_IOS = 31,
    Google_Android = 32,
    Douyin_Android = 33,
    Byte_WebGL = 34,
};

struct AppVersionItem {
    int32_t channel = 0;
    std::string ver;     // blocked versions, separated by anything but letters, digits and ".-_+"
    std::string Max_ver; // newest version
    std::string url;     // store address
    std::string msg;
};

class HotUpdateCheckVersion {
public:
    static std::optional<std::vector<AppVersionItem>> appVersionList;
    static float timeout;      // seconds per attempt, 10
    static int32_t maxRetries; // attempts, 3
    static std::function<void()> AfterCheckVersion;
    static std::function<void(const std::string &url)> ShowStopVersion;
    static std::function<void(const std::string &url, std::function<void()> run)> ShowSkpVersion;
    static VersionCheckType VersionCheck;
    static std::string appVersionItemUrl;

    static constexpr int32_t ChannelId = static_cast<int32_t>(ZemraChannel::Google_Android);

    // Fetches "ForServer/appversion.json" from the CDN base (three attempts, 1 s of scaled time
    // apart, 10 s time-out each), then decides the verdict. A file that is not a JSON array of
    // entries counts as an empty list. Started once by the boot as a routine.
    static Task<> InitAppVersionConfig();
    // Entries of the version file, in order; nullopt when the text is not a JSON array. An entry
    // that is not an object, whose channel is not a 32-bit integer (or its text), or whose text field
    // holds an object or array is skipped with a warning naming its index; a missing field reads as
    // 0 or "", a number or boolean in a text field as its JSON text.
    static std::optional<std::vector<AppVersionItem>> ParseList(const std::string &json);

    // The verdict rule over appVersionList and the installed version text.
    static void
    CheckOnlineAppVersion(const std::string &installedVersion,
                          const std::function<void(const std::string &)> &stopVersion,
                          const std::function<void(const std::string &, std::function<void()>)> &skipVersion,
                          const std::function<void()> &run);
};

} // namespace zemra
