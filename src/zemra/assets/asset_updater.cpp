/*
 * Runs a game's content update as a chain of asynchronous steps, each started by the completion of
 * the one before: version file, catalog hash, catalog, size count, download. _status records the
 * step reached and decides which public calls act, while Report also passes it to the callback in
 * the shared configuration. _webRequest and _downloadHandle hold the operation in flight, and
 * completions find the updater through a weak copy of _self. An error status stops the chain, and
 * RetryUpdate resumes it at the matching step.
 */
#include "zemra/assets/asset_updater.h"

#include "zemra/base/format.h"
#include "zemra/base/ordered_map.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/debugger.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {
namespace {

// The configuration of the running update, one copy for the process.
AssetUpdater::Config &SharedConfig() {
    static AssetUpdater::Config config;
    // Runs once, on the first call. The lambda needs no capture because config has static storage;
    // a reset leaves no callback and an empty URL.
    static const bool registered = ResetRegistry::Register("AssetUpdater config", [] { config = {}; });
    (void)registered;
    return config;
}

// Strips the end of the text only: "ab12\r\n" becomes "ab12". The hash file's text is compared for
// exact equality, so a final newline would make a good catalog fail.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

// A catalog version becomes part of a file name on the CDN (or on disk for file URLs).
bool IsSafeVersionText(const std::string &text) {
    // "1.4.2" passes; an empty text, "1/2" and "1..2" are refused, since separators or a double
    // dot could point the built path at another folder.
    return !text.empty() && text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
           text.find("..") == std::string::npos;
}

} // namespace

std::string ToString(AssetUpdater::Status status) {
    switch (status) {
    case AssetUpdater::Status::None: return "None";
    case AssetUpdater::Status::CheckVersion: return "CheckVersion";
    case AssetUpdater::Status::CheckVersionError: return "CheckVersionError";
    case AssetUpdater::Status::GameVersion: return "GameVersion";
    case AssetUpdater::Status::UpdateCatalog: return "UpdateCatalog";
    case AssetUpdater::Status::WaitDownload: return "WaitDownload";
    case AssetUpdater::Status::Downloading: return "Downloading";
    case AssetUpdater::Status::UpdateFailed: return "UpdateFailed";
    case AssetUpdater::Status::UpdateSucceed: return "UpdateSucceed";
    case AssetUpdater::Status::CatalogError: return "CatalogError";
    }
    // Reached by a value outside the enumeration. The switch has no default, so compilers can warn
    // when a new status lacks its case.
    return "None";
}

// The shared cell holds this updater's address and has no other lasting owner, so a handler's
// lock() fails once the updater is gone.
AssetUpdater::AssetUpdater() : _self(std::make_shared<AssetUpdater *>(this)) {}

// Members are destroyed in reverse order of declaration, so _self goes first and a handler run
// while the request or handle is torn down already finds it expired.
AssetUpdater::~AssetUpdater() = default;

bool AssetUpdater::Report(Status status) {
    // Set before the call, so a callback that reads CurrentStatus or calls DownloadContents or
    // RetryUpdate sees the new status. With no callback the answer is false.
    _status = status;
    const auto &callback = SharedConfig().Callback;
    return callback ? callback(status) : false;
}

float AssetUpdater::DownloadPercent() const {
    if (_status == Status::UpdateSucceed) return 1;
    // The handle serves both the catalog load and the bundle download, so the value starts again
    // from 0 between them. While the hash file is fetched the handle is empty and the result is 0.
    if (_status != Status::UpdateCatalog && _status != Status::Downloading) return 0;
    return _downloadHandle.IsValid() ? _downloadHandle.GetDownloadStatus().Percent() : 0;
}

int64_t AssetUpdater::DownloadedBytes() const {
    if (_status == Status::UpdateSucceed) return TotalBytes;
    if (_status != Status::UpdateCatalog && _status != Status::Downloading) return 0;
    return _downloadHandle.GetDownloadStatus().downloadedBytes;
}

void AssetUpdater::UpdateContents(const Config &config, std::function<void(AssetUpdater &)> onStart) {
    if (_status == Status::CheckVersion || _status == Status::UpdateCatalog || _status == Status::Downloading)
        throw ZemraException("正在更新游戏资源（" + GameName + "）...");
    SharedConfig() = config;
    // Development mode keeps the locators because it goes on with the content already there; a
    // real update starts from an empty list.
    if (!config.Development) CatalogSystem::ClearResourceLocators();
    GameName = config.GameName;
    // Runs after the configuration and name are in place but before the first status is reported.
    if (onStart) onStart(*this);
    if (config.Development)
        Report(Status::UpdateSucceed);
    else
        CheckVersion();
}

void AssetUpdater::CheckVersion() {
    Report(Status::CheckVersion);
    std::string url = SharedConfig().VersionUrl + "/" + Platform + "/version.json";
    LogConsole::Info("获取热更版本：" + url);
    auto request = std::make_unique<HttpRequest>();
    HttpRequest *http = request.get();
    std::weak_ptr<AssetUpdater *> self = _self;
    http->OnSuccess = [self, http, url] {
        if (auto updater = self.lock()) (*updater)->OnVersionFile(url, http->ResponseText());
    };
    // The updater is locked before http is touched: the request belongs to the updater, so the raw
    // pointer is used only while its owner exists.
    http->OnError = [self, http, url] {
        auto updater = self.lock();
        if (!updater) return;
        LogConsole::Error("Version file " + url + " failed: " + http->Error());
        // The callback is the retry policy: true checks again at once.
        if ((*updater)->Report(Status::CheckVersionError)) (*updater)->CheckVersion();
    };
    _webRequest = std::move(request); // replaces (and so disposes) a finished earlier request
    http->Get(url, std::nullopt, VersionTimeout);
}

// Expects an object keyed by game name, such as {"<game>": {"catalog_version": "12",
// "game_version": "1.4"}}. A string or a number is accepted as catalog_version. The stored entry
// changes only after these checks pass.
void AssetUpdater::OnVersionFile(const std::string &url, const std::string &body) {
    std::string error;
    auto file = JsonValue::TryParse(body, &error);
    const JsonValue *entry = file && file->IsObject() ? file->Find(GameName) : nullptr;
    if (!entry || !entry->IsObject()) {
        LogConsole::Error(file ? "Version file " + url + " has no entry for " + GameName
                               : "Version file " + url + " is not JSON: " + error);
        Report(Status::CheckVersionError);
        return;
    }
    const JsonValue *catalog = entry->Find("catalog_version");
    if (!catalog || !(catalog->IsString() || catalog->IsNumber()) || !IsSafeVersionText(catalog->Text())) {
        LogConsole::Error("Version file " + url + ": the entry of " + GameName + " names no usable catalog_version");
        Report(Status::CheckVersionError);
        return;
    }
    // A copy, because the parsed file ends with this method while UpdateCatalog, the label lookup
    // and a later retry still read the entry.
    _currentGameVersionData = *entry;
    // game_version is optional: when absent or null, no GameVersion status is sent and the chain
    // simply goes on.
    if (const JsonValue *version = entry->Find("game_version"); version && !version->IsNull()) {
        GameVersion = version->Text();
        Report(Status::GameVersion);
    }
    UpdateCatalog();
}

void AssetUpdater::UpdateCatalog() {
    CatalogSystem::SetDisableCatalogUpdateOnStart(false);
    // Version "12" gives <VersionUrl>/Android/catalog_12, to which .json and .hash are added. At
    // relies on OnVersionFile having checked the field.
    std::string base = SharedConfig().VersionUrl + "/" + Platform + "/catalog_" +
                       _currentGameVersionData.At("catalog_version").Text();
    std::string catalogUrl = base + ".json", hashUrl = base + ".hash";
    // Drops the handle of an earlier attempt, so the progress reported during the hash request is
    // not the old one's.
    _downloadHandle = {};
    // The hash file first: a catalog is only taken when it matches it.
    auto request = std::make_unique<HttpRequest>();
    HttpRequest *http = request.get();
    std::weak_ptr<AssetUpdater *> self = _self;
    http->OnSuccess = [self, http, catalogUrl] {
        if (auto updater = self.lock()) (*updater)->LoadCatalog(catalogUrl, Trimmed(http->ResponseText()));
    };
    http->OnError = [self, http, hashUrl] {
        auto updater = self.lock();
        if (!updater) return;
        LogConsole::Error("Catalog hash " + hashUrl + " failed: " + http->Error());
        (*updater)->Report(Status::CatalogError);
    };
    _webRequest = std::move(request);
    http->Get(hashUrl, std::nullopt, VersionTimeout);
    Report(Status::UpdateCatalog);
}

void AssetUpdater::LoadCatalog(const std::string &catalogUrl, const std::string &expectedHash) {
    _downloadHandle = CatalogSystem::LoadContentCatalog(catalogUrl, true);
    std::weak_ptr<AssetUpdater *> self = _self;
    _downloadHandle.AddCompleted([self, catalogUrl, expectedHash](OperationHandle &done) {
        auto updater = self.lock();
        if (!updater) return;
        if (done.Status() != OperationStatus::Succeeded) {
            LogConsole::Error("Catalog " + catalogUrl + " failed: " + done.Error());
            (*updater)->_downloadHandle = {};
            (*updater)->Report(Status::CatalogError);
            return;
        }
        (*updater)->OnCatalogLoaded(catalogUrl, expectedHash);
    });
}

void AssetUpdater::OnCatalogLoaded(const std::string &catalogUrl, const std::string &expectedHash) {
    _downloadHandle = {};
    // Copied, since the list may be cleared and rebuilt below; the shared pointers keep the other
    // locators alive meanwhile.
    std::vector<std::shared_ptr<ResourceLocator>> locators = CatalogSystem::ResourceLocators();
    // The catalog just loaded is expected at the end of the list, under its URL as id. Both id and
    // hash must match before anything else uses it.
    if (locators.empty() || locators.back()->LocatorId() != catalogUrl ||
        locators.back()->CatalogHash() != expectedHash) {
        // Taken back out: nothing of a catalog that fails its hash stays applied.
        if (!locators.empty() && locators.back()->LocatorId() == catalogUrl) {
            // Clearing and adding the others again in order takes out just the last locator. If
            // the last one has another id, the list is left alone.
            locators.pop_back();
            CatalogSystem::ClearResourceLocators();
            for (auto &locator : locators) CatalogSystem::AddResourceLocator(locator);
        }
        LogConsole::Error("Catalog " + catalogUrl + " does not match its hash file");
        Report(Status::CatalogError);
        return;
    }
    CatalogSystem::SetDisableCatalogUpdateOnStart(true);
    std::vector<std::string> labels;
    // Missing labels, or a list without strings, leave the vector empty, which GetDownloadSize
    // takes as every key.
    if (const JsonValue *list = _currentGameVersionData.Find("labels"); list && list->IsArray())
        for (const auto &label : list->Elements())
            if (label.IsString()) labels.push_back(label.AsString());
    TotalBytes = GetDownloadSize(labels);
    if (TotalBytes == 0) {
        Report(Status::UpdateSucceed);
        return;
    }
    bool allowed = Report(Status::WaitDownload);
    // The callback may have called DownloadContents itself, which moves the status on; the status
    // test then prevents a second download. Without a callback Report answers false, so that case
    // is let through explicitly.
    if ((allowed || !SharedConfig().Callback) && _status == Status::WaitDownload) {
        _status = Status::Downloading;
        StartDownload();
    }
}

// Sums what the dependencies of the chosen keys still have to fetch and leaves those locations in
// _downloadLocations for StartDownload. A total of 0 means the content is complete.
int64_t AssetUpdater::GetDownloadSize(const std::vector<std::string> &labels) {
    auto cache = BundleCacheSet::CurrentCacheForWriting();
    Debugger::Log("Cache Path: " + (cache ? cache->Path() : std::string()));
    const auto &locators = CatalogSystem::ResourceLocators();
    std::vector<std::string> keys = labels;
    if (keys.empty())
        for (const auto &locator : locators) keys.insert(keys.end(), locator->Keys().begin(), locator->Keys().end());
    // Keyed by internal id, so a bundle shared by several assets counts once: two assets needing
    // the same 3 MB bundle add 3 MB, not 6.
    OrderedMap<std::string, LocationPtr> dependencies;
    std::vector<LocationPtr> found;
    for (const auto &key : keys)
        for (const auto &locator : locators)
            if (locator->Locate(key, std::nullopt, found))
                for (const auto &location : found)
                    for (const auto &dependency : location->Dependencies())
                        dependencies.Set(dependency->InternalId(), dependency);
    _downloadLocations.clear();
    int64_t total = 0;
    for (const auto &[id, dependency] : dependencies) {
        const BundleRequestOptions *data = dependency->Data();
        if (!data) continue;
        int64_t size = data->ComputeSize(*dependency);
        if (size == 0) continue;
        // Happens while measuring, so before WaitDownload is reported. Bundles with size 0 were
        // skipped above and keep their cached copy.
        BundleCacheSet::ClearAllCachedVersions(data->bundleName);
        _downloadLocations.push_back(dependency);
        total += size;
    }
    return total;
}

void AssetUpdater::DownloadContents() {
    if (_status != Status::WaitDownload) return;
    // Changed before the start, so a repeated call fails the test above and does not download
    // twice.
    _status = Status::Downloading;
    StartDownload();
}

void AssetUpdater::StartDownload() {
    _downloadHandle = CatalogSystem::DownloadDependencies(_downloadLocations, true);
    std::weak_ptr<AssetUpdater *> self = _self;
    _downloadHandle.AddCompleted([self](OperationHandle &done) {
        auto updater = self.lock();
        if (!updater) return;
        AssetUpdater &u = **updater;
        if (done.Status() == OperationStatus::Succeeded) {
            u._status = Status::UpdateSucceed;
            // Cleared on success only; after a failure RetryUpdate needs the list to work out what
            // is left.
            u._downloadLocations.clear();
        } else {
            LogConsole::Error("Content download of " + u.GameName + " failed: " + done.Error());
            u._status = Status::UpdateFailed;
        }
        // The handle is let go before Report, because the callback may call RetryUpdate, which
        // stores a new handle that a later release would hit.
        u._downloadHandle.Release();
        u._downloadHandle = {};
        u.Report(u._status);
    });
}

void AssetUpdater::RetryUpdate() {
    switch (_status) {
    case Status::CheckVersionError:
        CheckVersion();
        break;
    case Status::UpdateFailed: {
        _status = Status::Downloading;
        TotalBytes = 0;
        // The predicate also adds up the total, which works because it is applied exactly once per
        // element. With bundles of 4, 6 and 2 MB of which the first has arrived, it drops that one
        // and leaves TotalBytes at 8 MB.
        std::erase_if(_downloadLocations, [this](const LocationPtr &location) {
            int64_t size = location->Data() ? location->Data()->ComputeSize(*location) : 0;
            TotalBytes += size;
            return size == 0;
        });
        StartDownload();
        break;
    }
    case Status::CatalogError:
        // Starts again at the hash file with the version entry already stored; the version file is
        // not fetched again.
        UpdateCatalog();
        break;
    default:
        break;
    }
}

std::string AssetUpdater::FormatBytes(int64_t size) {
    if (size < 1024) return std::to_string(size) + " bytes";
    // The limits are one below 1024 * 1024 and 1024 * 1024 * 1024: 1536 gives "1.5 KB" and 1048576
    // is the first size shown in MB. GB is tested before MB, which takes the rest.
    if (size <= 1048575) return FormatOptional(float(size) / 1024.0f, 1) + " KB";
    if (size > 1073741823) return FormatOptional(float(size) / 1073741824.0f, 1) + " GB";
    return FormatOptional(float(size) / 1048576.0f, 1) + " MB";
}

} // namespace zemra
