// AssetUpdater: brings one game's content up to date from its CDN folder (docs/formats.md): the
// version file, the catalog version it names (checked against its ".hash" file), the bundles
// still missing, permission through the status callback, the download. AssetManager owns the
// current game's updater; the loading screen answers the callback. Failures become statuses and
// an engine log line saying why, never exceptions (but UpdateContents while an update runs).
// Main thread only.
#pragma once

#include "zemra/assets/http_request.h"
#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/platform/catalog/resource_location.h"
#include "zemra/platform/formats/json_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zemra {

class AssetUpdater {
public:
    enum class Status : int32_t {
        None = 0,
        CheckVersion = 1,
        CheckVersionError = 2,
        GameVersion = 3,
        UpdateCatalog = 4,
        WaitDownload = 5,
        Downloading = 6,
        UpdateFailed = 7,
        UpdateSucceed = 8,
        CatalogError = 9,
    };

    struct Config {
        // Skip the update and use the content at hand.
        bool Development = false;
        // The CDN base URL.
        std::string VersionUrl;
        std::string GameName;
        // Told every status. Its answer matters for CheckVersionError (true: check again at once)
        // and WaitDownload (false: wait for DownloadContents).
        std::function<bool(Status)> Callback;
    };

    static constexpr const char *Platform = "Android";
    static constexpr int VersionTimeout = 5;

    std::string GameName;
    std::string GameVersion;
    // Bytes still to download.
    int64_t TotalBytes = 0;

    AssetUpdater();
    ~AssetUpdater();
    AssetUpdater(const AssetUpdater &) = delete;
    AssetUpdater &operator=(const AssetUpdater &) = delete;

    Status CurrentStatus() const { return _status; }
    float DownloadPercent() const;
    int64_t DownloadedBytes() const;
    // Throws ZemraException "正在更新游戏资源（<game>）..." while a version check, catalog load or
    // download is in progress.
    void UpdateContents(const Config &config, std::function<void(AssetUpdater &)> onStart = nullptr);
    // Starts the download when waiting for permission; nothing otherwise.
    void DownloadContents();
    // Leaves an error status: checks the version, loads the catalog or downloads what is still
    // missing again.
    void RetryUpdate();
    void Initialize(const std::string &gameName) { GameName = gameName; }
    // "1023 bytes", "1.5 KB", "1 MB", "2.3 GB".
    static std::string FormatBytes(int64_t size);

private:
    bool Report(Status status);
    void CheckVersion();
    void OnVersionFile(const std::string &url, const std::string &body);
    void UpdateCatalog();
    void LoadCatalog(const std::string &catalogUrl, const std::string &expectedHash);
    void OnCatalogLoaded(const std::string &catalogUrl, const std::string &expectedHash);
    int64_t GetDownloadSize(const std::vector<std::string> &labels);
    void StartDownload();

    JsonValue _currentGameVersionData;
    Status _status = Status::None;
    std::vector<LocationPtr> _downloadLocations;
    OperationHandle _downloadHandle;
    std::unique_ptr<HttpRequest> _webRequest; // the version or hash file being fetched
    // Handlers hold it weakly: an updater replaced meanwhile hears nothing.
    std::shared_ptr<AssetUpdater *> _self;
};

std::string ToString(AssetUpdater::Status status);

} // namespace zemra
