#include "zemra/boot/hot_update_check_version.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/version_compare.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {

std::optional<std::vector<AppVersionItem>> HotUpdateCheckVersion::appVersionList;
float HotUpdateCheckVersion::timeout = 10;
int32_t HotUpdateCheckVersion::maxRetries = 3;
std::function<void()> HotUpdateCheckVersion::AfterCheckVersion;
std::function<void(const std::string &)> HotUpdateCheckVersion::ShowStopVersion;
std::function<void(const std::string &, std::function<void()>)> HotUpdateCheckVersion::ShowSkpVersion;
VersionCheckType HotUpdateCheckVersion::VersionCheck = VersionCheckType::None;
std::string HotUpdateCheckVersion::appVersionItemUrl;

namespace {

const bool registered = ResetRegistry::Register("HotUpdateCheckVersion", [] {
    HotUpdateCheckVersion::appVersionList.reset();
    HotUpdateCheckVersion::timeout = 10;
    HotUpdateCheckVersion::maxRetries = 3;
    HotUpdateCheckVersion::AfterCheckVersion = nullptr;
    HotUpdateCheckVersion::ShowStopVersion = nullptr;
    HotUpdateCheckVersion::ShowSkpVersion = nullptr;
    HotUpdateCheckVersion::VersionCheck = VersionCheckType::None;
    HotUpdateCheckVersion::appVersionItemUrl.clear();
});

} // namespace

const char *ToString(VersionCheckType type) {
    switch (type) {
    case VersionCheckType::None:
        return "None";
    case VersionCheckType::Run:
        return "Run";
    case VersionCheckType::StopVersion:
        return "StopVersion";
    case VersionCheckType::SkpVersion:
        return "SkpVersion";
    }
    return "?";
}

void HotUpdateCheckVersion::CheckOnlineAppVersion(
    const std::string &installedVersion, const std::function<void(const std::string &)> &stopVersion,
    const std::function<void(const std::string &, std::function<void()>)> &skipVersion,
    const std::function<void()> &run) {
    const AppVersionItem *item = nullptr;
    if (appVersionList)
        for (const auto &entry : *appVersionList)
            if (entry.channel == ChannelId) {
                item = &entry;
                break;
            }
    if (!item) {
        LogConsole::Warning("app version list has no entry for channel " + std::to_string(ChannelId) +
                            "; the game may start");
        VersionCheck = VersionCheckType::Run;
        if (run) run();
        return;
    }
    LogConsole::Info("app Version Item .ver  =" + item->ver + "  Application.version = " + installedVersion);
    if (item->ver.find(installedVersion) != std::string::npos) {
        appVersionItemUrl = item->url;
        VersionCheck = VersionCheckType::StopVersion;
        if (stopVersion) stopVersion(item->url);
        return;
    }
    LogConsole::Info("app Version Item .Max_ver  =" + item->Max_ver + "  Application.version = " + installedVersion);
    if (CompareVersion(item->Max_ver, installedVersion) < 1) {
        VersionCheck = VersionCheckType::Run;
        if (run) run();
        return;
    }
    appVersionItemUrl = item->url;
    VersionCheck = VersionCheckType::SkpVersion;
    if (skipVersion) skipVersion(item->url, run);
}

} // namespace zemra
