#include "zemra/boot/initialize_request.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/detail/cdn_names.h"
#include "zemra/boot/detail/stage_outcome.h"
#include "zemra/boot/detail/text.h"
#include "zemra/boot/detail/web_wait.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_limits.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/light_preload_web_request_helper.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/time.h"
#include "zemra/platform/formats/ed25519.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/tasks/frame_waits.h"
#include "zemra/platform/tasks/worker_pool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/statvfs.h>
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

// A local copy's hash taken ahead on a worker; `ready` is set on the main thread.
struct AheadHash {
    std::string hash;
    std::exception_ptr error;
    bool ready = false;
};

// One list entry of the verify-and-download pass.
struct Entry {
    const HotUpdateFileInfo *info;
    std::string path;                       // persistent copy
    std::optional<std::string> hash = {};   // local hash, once known
    std::shared_ptr<AheadHash> ahead = {};  // null for a path shared by several entries
    std::shared_ptr<WebRequest> download = {};
    std::string startError = {}; // why its download could not start (reported at its turn)
    int64_t promise = 0;         // bytes its running download may still write (its body cap)
};

// Only a regular file can be up to date: a link might point anywhere, and a missing or
// unreadable file has no hash.
std::string LocalHash(const std::string &path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return Utility::ComputeHash(path);
}

std::shared_ptr<AheadHash> HashAhead(const std::string &path) {
    auto slot = std::make_shared<AheadHash>();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        slot->ready = true; // no file to hash (a first start): known now, without a frame's wait
        return slot;
    }
    WorkerPool::Run([slot, path] { slot->hash = LocalHash(path); },
                    [slot](std::exception_ptr error) {
                        slot->error = error;
                        slot->ready = true;
                    });
    return slot;
}

// Takes the hash computed ahead, once it is there; a failure to hash surfaces at the entry's turn.
bool TakeHash(Entry &entry) {
    if (entry.hash) return true;
    if (!entry.ahead || !entry.ahead->ready || entry.ahead->error) return false;
    entry.hash = std::move(entry.ahead->hash);
    return true;
}

detail::WaitUntilAwaiter HashReady(const std::shared_ptr<AheadHash> &slot) {
    return WaitUntil([slot] { return slot->ready; });
}

bool NeedsDownload(const Entry &entry) {
    return !entry.info->hash || !entry.hash || entry.hash->empty() || !detail::SameHash(*entry.hash, *entry.info->hash);
}

// Bytes the data folder can still take, or -1 when the system does not say.
int64_t FreeBytes(const std::string &folder) {
    struct statvfs info {};
    if (::statvfs(folder.c_str(), &info) != 0) return -1;
    return static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
}

// A download started ahead leaves the stale copy in place: it commits by rename at its own turn,
// so a failure earlier in the list keeps every later file as it was. Its body may not pass the
// listed size (else the file cap) nor eat into the free-space reserve, counting what the downloads
// started ahead may still write (`promised`: their listed sizes, or the caps of those listed
// without one). Without room, a download ahead is not started (it is tried again at its turn, when
// nothing else is promised); at its turn, the reason is kept.
void StartDownload(Entry &entry, int64_t promised, bool ahead) {
    int64_t limit = entry.info->size ? *entry.info->size : HotUpdateLimits::MaxFileBytes;
    // The web layer reads a cap of 0 as none: a file listed as empty gets one byte, which the
    // consumer refuses (BodyPastListedSize).
    if (limit == 0) limit = 1;
    if (int64_t free = FreeBytes(HotUpdateManager::DownloadDataPath); free >= 0) {
        int64_t room = free - HotUpdateLimits::FreeSpaceReserve - promised;
        if (room < (entry.info->size ? *entry.info->size : 1)) {
            if (ahead) return;
            entry.startError = "not enough free space in " + HotUpdateManager::DownloadDataPath + " for " +
                               entry.info->fileName + ": " + std::to_string(free) + " bytes free, " +
                               std::to_string(HotUpdateLimits::FreeSpaceReserve) + " kept in reserve";
            return;
        }
        if (!entry.info->size) limit = std::min(limit, room);
    }
    entry.download = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl(detail::EncodePath(entry.info->fileName)));
    entry.download->SetDownloadFile(entry.path);
    if (limit > 0) entry.download->SetMaxBodyBytes(limit);
    entry.promise = limit;
    entry.download->Send();
}

// A body the listed size cannot hold (only a file listed as empty gets past its cap); "" if none.
std::string BodyPastListedSize(const Entry &entry, const WebRequest &download) {
    if (!entry.info->size || download.DownloadedBytes() <= *entry.info->size) return {};
    return download.Url() + ": body larger than the listed " + std::to_string(*entry.info->size) + " bytes";
}

// Temporary files of downloads that a killed process left behind; only this stage's pattern.
void RemoveLeftoverTemporaries(const std::string &folder) {
    if (!Files::DirectoryExists(folder)) return;
    for (const std::string &name : Files::ListFiles(folder))
        if (detail::IsDownloadTemporary(name)) Files::Delete(folder + "/" + name);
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

std::string InitializeRequest::SignedListText(const std::string &hotVersion, const std::string &listBytes) {
    return "zemra update list\n" + hotVersion + "\n" + listBytes;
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
        const JsonValue *size = item.IsObject() ? item.Find("size") : nullptr;
        const std::string at = "updateList.json entry " + std::to_string(i);
        if (!name || !name->IsString() || (hash && !hash->IsNull() && !hash->IsString())) {
            error = at + " needs a text \"fileName\" and a text \"hash\"";
            return std::nullopt;
        }
        // A hash that is given must be one: an empty one would let a missing file count as current.
        if (hash && hash->IsString() && !detail::IsMd5Hex(hash->AsString())) {
            error = at + ": hash '" + detail::Abbreviated(hash->AsString(), 64) + "' is not 32 hex digits";
            return std::nullopt;
        }
        if (size && !size->IsNull() && (!size->IsInteger() || size->ToInt64() < 0)) {
            error = at + ": \"size\" is not a byte count";
            return std::nullopt;
        }
        if (detail::HasControlCharacter(name->AsString())) {
            error = at + ": the name holds a control character";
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
        if (detail::IsReservedPersistentName(last)) {
            error = at + ": '" + name->AsString() + "' would replace " + last + ", which the runtime keeps for itself";
            return std::nullopt;
        }
        HotUpdateFileInfo info{name->AsString(), std::nullopt, std::nullopt};
        if (hash && hash->IsString()) info.hash = hash->AsString();
        if (size && size->IsInteger()) info.size = size->ToInt64();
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
    RemoveLeftoverTemporaries(HotUpdateManager::DownloadDataPath);
    const std::string &publicKey = HotUpdateConstConfig::UpdateListPublicKey;
    if (publicKey.empty())
        LogConsole::Warning("updateList.json is taken without a signature check: no public key is set");
    const std::string base = HotUpdateConstConfig::CDN + HotUpdateConstConfig::Version;
    HotUpdateManager::SetHost(base);

    const int64_t textLimit = HotUpdateLimits::MaxTextBytes;
    const std::string debugListUrl = HotUpdateManager::GetDownloadDataURl("debugList.config");
    const std::string verUrl = HotUpdateManager::GetDownloadDataURl("ver.config");
    LightPreloadWebRequestHelper::PreLoad(debugListUrl, std::nullopt, textLimit);
    LightPreloadWebRequestHelper::PreLoad(verUrl, std::nullopt, textLimit);
    // Without a streaming-assets folder there is no package to list; its address would point at "/".
    if (!HotUpdateManager::PlayerDataPath().empty())
        LightPreloadWebRequestHelper::PreLoad(HotUpdateManager::GetBundleDataUrl("bundleList.json"), std::nullopt);

    auto debugList = LightPreloadWebRequestHelper::GetAsync(debugListUrl);
    co_await detail::WebDone(debugList);
    if (!WebFailed(*debugList) && MatchId(debugList->Text(), manager->OpenId)) {
        LightPreloadWebRequestHelper::Dispose(debugListUrl);
        auto debugVer = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl("debugVer.config"));
        debugVer->SetMaxBodyBytes(textLimit);
        debugVer->Send();
        co_await detail::WebDone(debugVer);
        if (!WebFailed(*debugVer)) {
            if (auto text = detail::CleanVersionText(debugVer->Text())) {
                LogConsole::Info("获取debug热更版本 " + *text);
                manager->HotUpdateVer = *text;
                manager->DebugUpdate = true;
                HotUpdateManager::SetHost(base + "/" + detail::EncodePath(*text));
            } else {
                LogConsole::Warning("debugVer.config is empty or invalid (" + debugVer->Url() + "): the normal version applies");
            }
        }
        debugVer->Dispose();
    }

    if (!manager->DebugUpdate) {
        // Preloaded with the debug list: most often done by now, and then taken in this frame.
        auto ver = LightPreloadWebRequestHelper::GetAsync(verUrl);
        if (!ver->IsDone()) co_await detail::WebDone(ver);
        if (WebFailed(*ver)) {
            self->Fail(WebFailureText(*ver));
            LightPreloadWebRequestHelper::Dispose(verUrl);
            co_return;
        }
        auto text = detail::CleanVersionText(ver->Text());
        LightPreloadWebRequestHelper::Dispose(verUrl);
        if (!text) {
            self->Fail("ver.config is empty or invalid (" + verUrl + ")");
            co_return;
        }
        manager->HotUpdateVer = *text;
        LogConsole::Info("获取热更版本 " + *text);
        HotUpdateManager::SetHost(base + "/" + detail::EncodePath(*text));
    }

    auto listRequest = HotUpdateManager::CreateGet(HotUpdateManager::GetDownloadDataURl("updateList.json"));
    listRequest->SetMaxBodyBytes(HotUpdateLimits::MaxListBytes);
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
    if (!publicKey.empty()) {
        // Checked before a byte of the list is read: whoever holds the CDN or the network path
        // must not choose the code and files this device runs.
        auto signature = HotUpdateManager::CreateGet(listUrl + ".sig");
        signature->SetMaxBodyBytes(textLimit);
        signature->Send();
        co_await detail::WebDone(signature);
        bool valid = !WebFailed(*signature) &&
                     Ed25519::Verify(publicKey, SignedListText(manager->HotUpdateVer, listText), signature->Text());
        signature->Dispose();
        if (!valid) {
            self->Fail("updateList.json signature does not match (" + listUrl + ")");
            co_return;
        }
    }
    std::string parseError;
    auto list = ParseList(listText, parseError);
    if (!list) {
        self->Fail(parseError + "(" + listUrl + ")");
        co_return;
    }
    LogConsole::Info("获取到更新列表 " + detail::Abbreviated(listText, LoggedListBytes));
    self->_list = std::move(list);

    std::vector<Entry> entries;
    for (const auto &info : self->_list->list)
        entries.push_back({&info, HotUpdateManager::GetDownloadDataPath(Files::GetFileName(info.fileName)), {}, {}, {}});

    // Copy from the package what the persistent folder lacks, at most MaxParallelCopies at once
    // (each holds two open files), consumed in list order.
    std::vector<std::pair<const Entry *, std::string>> copies;
    if (!HotUpdateManager::PlayerDataPath().empty()) {
        for (const auto &entry : entries)
            if (!Files::Exists(entry.path))
                copies.emplace_back(&entry, HotUpdateManager::GetPlayerDataURl(entry.info->fileName));
    }
    size_t started = 0;
    for (size_t i = 0; i < copies.size(); ++i) {
        for (; started < copies.size() && started < i + MaxParallelCopies; ++started)
            LightPreloadWebRequestHelper::PreLoad(copies[started].second, copies[started].first->path);
        const auto &[entry, url] = copies[i];
        if (Files::Exists(entry->path)) { // made by an earlier entry of this pass (a name listed twice)
            LightPreloadWebRequestHelper::Dispose(url);
            continue;
        }
        auto copy = LightPreloadWebRequestHelper::GetAsync(url);
        co_await detail::WebDone(copy);
        std::string error = copy->Error();
        bool copied = error.empty() && copy->CommitFile(&error);
        LightPreloadWebRequestHelper::Dispose(url);
        LogConsole::Info((copied ? "包内获取到 " : "包内不存在 ") + entry->info->fileName);
        // A copy that failed for another reason than a missing file says why (it is downloaded instead).
        if (!copied && error.rfind("File not found: ", 0) != 0) LogConsole::Warning(error);
    }
    self->SetProgress(0.5f);

    // Verify and download. Local hashes are taken ahead on workers for paths used once and
    // consumed in list order; a path shared by several entries is hashed when its turn comes,
    // after the earlier entries have replaced it.
    std::unordered_map<std::string, int> uses;
    for (const auto &entry : entries) ++uses[entry.path];
    for (auto &entry : entries)
        if (uses[entry.path] == 1) entry.ahead = HashAhead(entry.path);
    size_t ahead = 0;
    int running = 0;       // downloads started and not yet consumed
    int64_t promised = 0;  // what they may still write
    auto start = [&](Entry &entry, bool isAhead) {
        StartDownload(entry, promised, isAhead);
        if (!entry.download) return false;
        ++running;
        promised += entry.promise;
        return true;
    };
    // Starts downloads for the changed entries after the current one, as far as their hashes are
    // known and the folder has room; the web layer runs a few at once and queues the rest in order.
    auto fill = [&](size_t from) {
        for (ahead = std::max(ahead, from); ahead < entries.size() && running < MaxDownloadsAhead; ++ahead) {
            auto &entry = entries[ahead];
            if (!entry.ahead) continue;
            if (!entry.ahead->ready) break;
            if (entry.download || !entry.startError.empty() || !TakeHash(entry) || !NeedsDownload(entry)) continue;
            if (!start(entry, true)) break;
        }
    };

    for (size_t i = 0; i < entries.size(); ++i) {
        auto &entry = entries[i];
        LogConsole::Info("比对 " + entry.info->fileName);
        if (!entry.ahead) {
            entry.hash = LocalHash(entry.path);
        } else if (!TakeHash(entry)) {
            if (!entry.ahead->ready) {
                auto hashed = HashReady(entry.ahead);
                co_await hashed;
            }
            if (entry.ahead->error) std::rethrow_exception(entry.ahead->error);
            TakeHash(entry);
        }
        if (!NeedsDownload(entry)) continue;
        manager->HasNewDownload = true;
        LogConsole::Info("存在更新 " + entry.info->fileName);
        Files::Delete(entry.path);
        if (!entry.download && entry.startError.empty()) start(entry, false);
        if (!entry.startError.empty()) {
            self->Fail(entry.startError);
            DisposeAll(entries);
            co_return;
        }
        fill(i + 1);
        auto download = entry.download;
        // A download that finished while earlier entries were consumed is taken in this frame;
        // while waiting, later entries whose hashes arrive start theirs.
        if (!download->IsDone()) {
            auto done = detail::WebDone(download, [&fill, i] { fill(i + 1); });
            co_await done;
        }
        --running;
        promised -= entry.promise;
        std::string failure;
        if (WebFailed(*download)) {
            failure = WebFailureText(*download);
        } else if (std::string past = BodyPastListedSize(entry, *download); !past.empty()) {
            failure = past + "(" + download->Url() + ")";
        } else if (entry.info->hash && !detail::SameHash(download->FileMd5(), *entry.info->hash)) {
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
