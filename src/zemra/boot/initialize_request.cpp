#include "zemra/boot/initialize_request.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/detail/stage_outcome.h"
#include "zemra/boot/detail/text.h"
#include "zemra/boot/detail/web_wait.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/light_preload_web_request_helper.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/tasks/frame_waits.h"

#include <algorithm>
#include <unordered_map>

namespace zemra {
namespace {

std::optional<HotUpdateList> &VerifiedSlot() {
    static std::optional<HotUpdateList> verified;
    static const bool registered = ResetRegistry::Register("InitializeRequest verified list", [] { verified.reset(); });
    (void)registered;
    return verified;
}

using detail::WebFailed;
using detail::WebFailureText;

bool IsBlank(const std::optional<std::string> &text) { return !text || detail::TrimWhiteSpace(*text).empty(); }

// One list entry of the verify-and-download pass.
struct Entry {
    const HotUpdateFileInfo *info;
    std::string path;                // persistent copy
    std::optional<std::string> hash; // local hash, computed ahead unless the path is shared
    std::shared_ptr<WebRequest> download;
};

bool NeedsDownload(const Entry &entry) { return !entry.info->hash || entry.hash != entry.info->hash; }

// A download started ahead leaves the stale copy in place: it commits by rename at its own turn,
// so a failure earlier in the list keeps every later file as it was.
void StartDownload(Entry &entry) {
    entry.download = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl(entry.info->fileName));
    entry.download->SetDownloadFile(entry.path);
    entry.download->Send();
}

void DisposeAll(std::vector<Entry> &entries) {
    for (auto &entry : entries)
        if (entry.download) entry.download->Dispose();
}

} // namespace

std::shared_ptr<InitializeRequest> InitializeRequest::InitializeAsync(std::function<void(Request &)> completed) {
    LogConsole::Info("InitializeAsync");
    return Acquire([] { return std::make_shared<InitializeRequest>(); }, std::move(completed));
}

const HotUpdateList *InitializeRequest::VerifiedList() {
    const auto &verified = VerifiedSlot();
    return verified ? &*verified : nullptr;
}

bool InitializeRequest::MatchId(const std::optional<std::string> &text, const std::optional<std::string> &openId) {
    if (IsBlank(text) || IsBlank(openId)) return false;
    const std::string &current = HotUpdateManager::Instance()->OpenId;
    std::string lines;
    for (char c : *text)
        if (c != '\r') lines += c;
    size_t start = 0;
    while (start <= lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        if (detail::TrimWhiteSpace(std::string_view(lines).substr(start, end - start)) == current) return true;
        start = end + 1;
    }
    return false;
}

std::optional<HotUpdateList> InitializeRequest::ParseList(const std::string &json, std::string &error) {
    std::string parseError;
    auto value = JsonValue::TryParse(json, &parseError);
    if (!value) {
        error = "updateList.json is not valid JSON: " + parseError;
        return std::nullopt;
    }
    const JsonValue *list = value->IsObject() ? value->Find("list") : nullptr;
    if (!list || !list->IsArray()) {
        error = "updateList.json has no \"list\" array";
        return std::nullopt;
    }
    HotUpdateList result;
    for (size_t i = 0; i < list->Count(); ++i) {
        const JsonValue &item = list->At(i);
        const JsonValue *name = item.IsObject() ? item.Find("fileName") : nullptr;
        const JsonValue *hash = item.IsObject() ? item.Find("hash") : nullptr;
        if (!name || !name->IsString() || (hash && !hash->IsNull() && !hash->IsString())) {
            error = "updateList.json entry " + std::to_string(i) + " needs a text \"fileName\" and a text \"hash\"";
            return std::nullopt;
        }
        try {
            Files::JoinUnder("", name->AsString());
        } catch (const ZemraException &e) {
            error = "updateList.json entry " + std::to_string(i) + ": " + e.what();
            return std::nullopt;
        }
        // The persistent copy is named by the last segment alone, so it must name a file.
        std::string last = Files::GetFileName(name->AsString());
        if (last.empty() || last == ".") {
            error = "updateList.json entry " + std::to_string(i) + ": '" + name->AsString() + "' names no file";
            return std::nullopt;
        }
        HotUpdateFileInfo info{name->AsString(), std::nullopt};
        if (hash && hash->IsString()) info.hash = hash->AsString();
        result.list.push_back(std::move(info));
    }
    return result;
}

void InitializeRequest::OnStart() {
    HotUpdateManager::Instance()->SchedulerBehaviour()->StartRoutine(FailOnException(Self(), &RuntimeInitializeAsync));
    _startTime = Time::RealtimeSinceStartup();
}

void InitializeRequest::OnCompleted() { detail::LogStageOutcome("Initialize", _result, _error, _startTime); }

Task<> InitializeRequest::RuntimeInitializeAsync(std::shared_ptr<InitializeRequest> self) {
    auto *manager = HotUpdateManager::Instance();
    LogConsole::Info("RuntimeInitializeAsync");
    if (HotUpdateManager::DownloadDataPath.empty()) {
        self->Fail("no persistent data folder to update into");
        co_return;
    }
    const std::string base = HotUpdateConstConfig::CDN + HotUpdateConstConfig::Version;
    HotUpdateManager::SetHost(base);

    const std::string debugListUrl = HotUpdateManager::GetDownloadDataURl("debugList.config");
    const std::string verUrl = HotUpdateManager::GetDownloadDataURl("ver.config");
    LightPreloadWebRequestHelper::PreLoad(debugListUrl, std::nullopt);
    LightPreloadWebRequestHelper::PreLoad(verUrl, std::nullopt);
    // Without a streaming-assets folder there is no package to list; its address would point at "/".
    if (!HotUpdateManager::PlayerDataPath().empty())
        LightPreloadWebRequestHelper::PreLoad(HotUpdateManager::GetBundleDataUrl("bundleList.json"), std::nullopt);

    auto debugList = LightPreloadWebRequestHelper::GetAsync(debugListUrl);
    co_await detail::WebDone(debugList);
    if (!WebFailed(*debugList) && MatchId(debugList->Text(), manager->OpenId)) {
        LightPreloadWebRequestHelper::Dispose(debugListUrl);
        auto debugVer = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl("debugVer.config"));
        debugVer->Send();
        co_await detail::WebDone(debugVer);
        if (!WebFailed(*debugVer)) {
            std::string text = debugVer->Text();
            LogConsole::Info("获取debug热更版本 " + text);
            manager->HotUpdateVer = text;
            manager->DebugUpdate = true;
            HotUpdateManager::SetHost(base + "/" + text);
        }
        debugVer->Dispose();
    }

    if (!manager->DebugUpdate) {
        auto ver = LightPreloadWebRequestHelper::GetAsync(verUrl);
        co_await detail::WebDone(ver);
        if (WebFailed(*ver)) {
            self->Fail(WebFailureText(*ver));
            LightPreloadWebRequestHelper::Dispose(verUrl);
            co_return;
        }
        std::string text = ver->Text();
        manager->HotUpdateVer = text;
        LogConsole::Info("获取热更版本 " + text);
        HotUpdateManager::SetHost(base + "/" + text);
        LightPreloadWebRequestHelper::Dispose(verUrl);
    }

    auto listRequest = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl("updateList.json"));
    listRequest->Send();
    co_await detail::WebDone(listRequest);
    if (WebFailed(*listRequest)) {
        self->Fail(WebFailureText(*listRequest));
        listRequest->Dispose();
        co_return;
    }
    self->SetProgress(0.1f);
    std::string listText = listRequest->Text();
    std::string listUrl = listRequest->Url();
    listRequest->Dispose();
    std::string parseError;
    auto list = ParseList(listText, parseError);
    if (!list) {
        self->Fail(parseError + "(" + listUrl + ")");
        co_return;
    }
    LogConsole::Info("获取到更新列表 " + listText);
    self->_list = std::move(list);

    std::vector<Entry> entries;
    for (const auto &info : self->_list->list)
        entries.push_back({&info, HotUpdateManager::GetDownloadDataPath(Files::GetFileName(info.fileName)), {}, {}});

    // Copy from the package what the persistent folder lacks; wait for every copy started.
    std::vector<std::pair<const Entry *, std::string>> copies;
    if (!HotUpdateManager::PlayerDataPath().empty()) {
        for (const auto &entry : entries) {
            if (Files::Exists(entry.path)) continue;
            std::string url = HotUpdateManager::GetPlayerDataURl(entry.info->fileName);
            LightPreloadWebRequestHelper::PreLoad(url, entry.path);
            copies.emplace_back(&entry, url);
        }
    }
    for (const auto &[entry, url] : copies) {
        if (Files::Exists(entry->path)) { // made by an earlier entry of this pass (a name listed twice)
            LightPreloadWebRequestHelper::Dispose(url);
            continue;
        }
        auto copy = LightPreloadWebRequestHelper::GetAsync(url);
        co_await detail::WebDone(copy);
        bool copied = !WebFailed(*copy) && copy->CommitFile();
        LightPreloadWebRequestHelper::Dispose(url);
        LogConsole::Info((copied ? "包内获取到 " : "包内不存在 ") + entry->info->fileName);
    }
    self->SetProgress(0.5f);

    // Verify and download. Local hashes are taken ahead for paths used once; a path shared by
    // several entries is hashed when its turn comes, after the earlier entries have replaced it.
    std::unordered_map<std::string, int> uses;
    for (const auto &entry : entries) ++uses[entry.path];
    std::vector<bool> deferred(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        deferred[i] = uses[entries[i].path] > 1;
        if (!deferred[i]) entries[i].hash = Utility::ComputeHash(entries[i].path);
    }
    size_t ahead = 0;
    auto fill = [&](size_t from) {
        int running = 0;
        for (const auto &entry : entries)
            if (entry.download && !entry.download->IsDisposed()) ++running;
        for (ahead = std::max(ahead, from); ahead < entries.size() && running < MaxParallelDownloads; ++ahead) {
            auto &entry = entries[ahead];
            if (deferred[ahead] || entry.download || !NeedsDownload(entry)) continue;
            StartDownload(entry);
            ++running;
        }
    };

    for (size_t i = 0; i < entries.size(); ++i) {
        auto &entry = entries[i];
        LogConsole::Info("比对 " + entry.info->fileName);
        if (deferred[i]) entry.hash = Utility::ComputeHash(entry.path);
        if (!NeedsDownload(entry)) continue;
        manager->HasNewDownload = true;
        LogConsole::Info("存在更新 " + entry.info->fileName);
        Files::Delete(entry.path);
        if (!entry.download) StartDownload(entry);
        fill(i + 1);
        auto download = entry.download;
        co_await detail::WebDone(download);
        std::string failure;
        if (WebFailed(*download)) {
            failure = WebFailureText(*download);
        } else if (entry.info->hash && download->FileMd5() != *entry.info->hash) {
            failure = "hash error :local " + entry.path + " " + download->FileMd5() + " != remote " + *entry.info->hash;
        } else if (std::string commitError; !download->CommitFile(&commitError)) {
            failure = commitError + "(" + download->Url() + ")";
        }
        if (!failure.empty()) {
            self->Fail(failure);
            DisposeAll(entries);
            co_return;
        }
        download->Dispose();
    }
    self->SetProgress(1);
    VerifiedSlot() = *self->_list;
    self->SetResult(Result::Success);
}

} // namespace zemra
