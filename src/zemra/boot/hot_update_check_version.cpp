/*
 * Fetches the version list and turns this channel's entry into one verdict. InitAppVersionConfig
 * downloads with retries, ParseList produces the entries, and CheckOnlineAppVersion reads them
 * from the static list, sets VersionCheck and then calls the matching callback if there is one.
 * The callbacks are read when the fetch has ended, so they must be set before that.
 */
#include "zemra/boot/hot_update_check_version.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/detail/web_wait.h"
#include "zemra/boot/game_const_config.h"
#include "zemra/boot/version_compare.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/formats/json_value.h"

#include <cctype>
#include <charconv>

namespace zemra {
namespace {

// The parameter is unsigned because std::isalnum is undefined for negative char values.
bool IsVersionCharacter(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '+'; }

// Whether `list` names `version` as a whole: the list is split at every character that cannot
// belong to a version, so "1.0.1,1.0.2", "1.0.1 1.0.2" and "1.0.1;1.0.2" all work, and "1.0.1"
// does not block 1.0, 1 or 0.1.
bool ListsVersion(std::string_view list, std::string_view version) {
    size_t start = 0;
    while (start < list.size()) {
        size_t end = start;
        while (end < list.size() && IsVersionCharacter(static_cast<unsigned char>(list[end]))) ++end;
        // In "1.0.1;1.0.2" the first token spans 0 to 5 and the next starts at 6. Neighbouring
        // separators give an empty token, which is skipped, so an empty version never matches.
        if (end > start && list.substr(start, end - start) == version) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

std::optional<std::vector<AppVersionItem>> HotUpdateCheckVersion::appVersionList;
float HotUpdateCheckVersion::timeout = 10;
int32_t HotUpdateCheckVersion::maxRetries = 3;
std::function<void()> HotUpdateCheckVersion::AfterCheckVersion;
std::function<void(const std::string &)> HotUpdateCheckVersion::ShowStopVersion;
std::function<void(const std::string &, std::function<void()>)> HotUpdateCheckVersion::ShowSkpVersion;
VersionCheckType HotUpdateCheckVersion::VersionCheck = VersionCheckType::None;
std::string HotUpdateCheckVersion::appVersionItemUrl;

namespace {

// Repeats the start values given above, so a changed default must be changed in both places.
// Clearing the callbacks also frees whatever they captured.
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

std::string ToString(VersionCheckType type) {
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
    // Reached only by a value outside the enum, such as one cast from an integer.
    return "?";
}

namespace {

// A field as the entry's text: a missing or null field is "", a number or boolean its JSON text;
// an object or array is no text at all.
std::optional<std::string> FieldText(const JsonValue &item, const char *key) {
    const JsonValue *field = item.Find(key);
    if (!field || field->IsNull()) return std::string();
    if (field->IsString()) return field->AsString();
    if (field->IsNumber() || field->IsBoolean()) return field->ToJson();
    // An empty result makes ParseList drop the whole entry, unlike the empty string returned for a
    // missing field.
    return std::nullopt;
}

// The channel number: missing or null is 0; an integer, or a text holding one, in 32-bit range.
std::optional<int32_t> ChannelOf(const JsonValue &item) {
    const JsonValue *field = item.Find("channel");
    if (!field || field->IsNull()) return 0;
    if (field->IsInt()) return field->ToInt32();
    if (!field->IsString()) return std::nullopt;
    const std::string &text = field->AsString();
    int32_t value = 0;
    // from_chars skips no white space and takes no plus sign, so " 32" and "+32" are refused.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "32a" yields 32 but stops before the "a". A number
    // beyond 32 bits is reported through ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

std::optional<std::vector<AppVersionItem>> HotUpdateCheckVersion::ParseList(const std::string &json) {
    auto value = JsonValue::TryParse(json);
    if (!value || !value->IsArray()) return std::nullopt;
    std::vector<AppVersionItem> items;
    const auto &elements = value->Elements();
    for (size_t i = 0; i < elements.size(); ++i) {
        const JsonValue &item = elements[i];
        // These stay empty for an element that is not an object, so the one test below covers both
        // that case and a bad field.
        std::optional<int32_t> channel;
        std::optional<std::string> ver, maxVer, url, msg;
        if (item.IsObject()) {
            channel = ChannelOf(item);
            ver = FieldText(item, "ver");
            maxVer = FieldText(item, "Max_ver");
            url = FieldText(item, "url");
            msg = FieldText(item, "msg");
        }
        if (!channel || !ver || !maxVer || !url || !msg) {
            LogConsole::Warning("app version list entry " + std::to_string(i) + " is not an AppVersionItem; skipped");
            continue;
        }
        // The values follow the member order of AppVersionItem; reordering that struct would
        // silently swap the texts.
        items.push_back({*channel, *ver, *maxVer, *url, *msg});
    }
    return items;
}

Task<> HotUpdateCheckVersion::InitAppVersionConfig() {
    const std::string url = GameConstConfigManager::Cdn() + "ForServer/appversion.json";
    LogConsole::Info("读取远程配置文件:" + url);
    int attempts = 0;
    bool success = false;
    // maxRetries counts all attempts, the first included. At 0 no request is sent and the verdict
    // comes from an empty list.
    while (attempts < maxRetries && !success) {
        auto request = WebRequest::Get(url);
        // The cast drops fractions: 2.5 becomes 2 seconds.
        request->SetTimeout(static_cast<int>(timeout));
        request->Send();
        co_await detail::WebDone(request);
        if (request->Error().empty()) {
            // A body that arrives but cannot be parsed still ends the loop; only transport errors
            // are retried.
            appVersionList = ParseList(request->Text());
            if (!appVersionList) {
                LogConsole::Warning("读取远程配置文件 " + url + ": not a JSON array of entries; counted as empty");
                appVersionList.emplace();
            }
            success = true;
        } else {
            LogConsole::Error(FormatComposite("读区远程配置文件失败:{0} 进行重试 {1} failed: {2}",
                                              {url, std::to_string(attempts + 1), request->Error()}));
            ++attempts;
        }
        request->Dispose();
        // No pause follows the last attempt: three failures wait twice.
        if (!success && attempts < maxRetries) co_await Delay(1000);
    }
    // Replaces any list from an earlier run, so a failed fetch is not judged by old entries.
    if (!success) appVersionList.emplace();
    CheckOnlineAppVersion(Application::Version(), ShowStopVersion, ShowSkpVersion, AfterCheckVersion);
}

// The blocked list is tested before the newest version, so an installed version that is both
// blocked and outdated gets StopVersion. The verdict is set before a callback runs, so the
// callback can already read it.
void HotUpdateCheckVersion::CheckOnlineAppVersion(
    const std::string &installedVersion, const std::function<void(const std::string &)> &stopVersion,
    const std::function<void(const std::string &, std::function<void()>)> &skipVersion,
    const std::function<void()> &run) {
    const AppVersionItem *item = nullptr;
    if (appVersionList)
        for (const auto &entry : *appVersionList)
            if (entry.channel == ChannelId) {
                // The first entry for the channel wins and later duplicates are ignored. The
                // pointer leads into appVersionList, and callbacks receive the url by reference,
                // so the list must stay unchanged while they use it.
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
    if (ListsVersion(item->ver, installedVersion)) {
        appVersionItemUrl = item->url;
        VersionCheck = VersionCheckType::StopVersion;
        if (stopVersion) stopVersion(item->url);
        return;
    }
    LogConsole::Info("app Version Item .Max_ver  =" + item->Max_ver + "  Application.version = " + installedVersion);
    // Equal versions count as up to date: Max_ver 1.2.0 with 1.2.0 installed gives Run, while
    // Max_ver 1.3.0 goes on to the offer below.
    if (CompareVersion(item->Max_ver, installedVersion) < 1) {
        VersionCheck = VersionCheckType::Run;
        if (run) run();
        return;
    }
    appVersionItemUrl = item->url;
    VersionCheck = VersionCheckType::SkpVersion;
    // run is handed over, not called: the callback decides whether and when the game goes on.
    // VersionCheck stays SkpVersion here even if run is called later.
    if (skipVersion) skipVersion(item->url, run);
}

} // namespace zemra
