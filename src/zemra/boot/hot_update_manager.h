// The hot-update manager: owns every path and address of the hot update and hands out the boot
// stages' requests, one of each per process. It is a persistent singleton behaviour whose object
// also carries the Scheduler behaviour that runs the stages. Folder paths come from Application
// (streaming-assets and persistent-data folders) and are read when used; "" means the folder is
// absent. Main thread only; the static state is reset between tests.
#pragma once

#include "zemra/core/mono_singleton.h"
#include "zemra/core/scheduler.h"
#include "zemra/platform/catalog/resource_location.h"
#include "zemra/platform/engine/web_request.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zemra {

class InitializeRequest;
class InitializeCodeRequest;
class InitializeCatalogRequest;
class ICatalogUserOperation;

class HotUpdateManager : public MonoSingleton<HotUpdateManager> {
public:
    // ---- static paths and addresses
    // URL prefix for files inside the package, by platform (Utility::GetProtocol).
    static std::string Protocol();
    // The package's streaming-assets folder + "/addressable".
    static std::string BundleDataPath();
    // The package's streaming-assets folder ("" when there is none).
    static std::string PlayerDataPath();
    // The persistent data folder, set when the manager is created ("" when there is none).
    static std::string DownloadDataPath;
    // Base address of the current hot-update version on the CDN.
    static std::string Host;
    static int32_t MaxRetryTimes; // 30; for the game
    static std::unordered_map<std::string, std::vector<uint8_t>> FileCache;
    // The patched ahead-of-time module file names, in insertion order (set by the boot).
    static std::vector<std::string> PatchedAOTAssemblyList;

    static std::string GetBundleDataPath(const std::string &f) { return BundleDataPath() + "/" + f; }
    static std::string GetPlayerDataPath(const std::string &f) { return PlayerDataPath() + "/" + f; }
    static std::string GetBundleDataUrl(const std::string &f) { return Protocol() + GetBundleDataPath(f); }
    static std::string GetPlayerDataURl(const std::string &f) { return Protocol() + GetPlayerDataPath(f); }
    static std::string GetDownloadDataURl(const std::string &f) { return Host + "/" + f; }
    static std::string GetBundleDownloadDataURl(const std::string &f) { return Host + "/addressable/" + f; }
    // DownloadDataPath + "/" + f, creating its parent folder when missing.
    static std::string GetDownloadDataPath(const std::string &f);
    static void SetHost(const std::string &host) { Host = host; }

    // A GET with the minimum rate of HotUpdateLimits, as every request of the hot update makes it.
    static std::shared_ptr<WebRequest> CreateGet(const std::string &url);

    // ---- instance
    std::unordered_set<std::string> localBundles;
    std::string OpenId;
    bool DebugUpdate = false;
    std::string HotUpdateVer;
    bool HasNewDownload = false;

    // Adds the Scheduler to this object and sets DownloadDataPath.
    void OnCreate() override;
    // The scheduler behaviour the stages run their routines on.
    Scheduler *SchedulerBehaviour() const;

    // Stores the bundles shipped in the package and installs InternalIdTransformFunc as the catalog
    // system's internal-id transform.
    void LoadLocalBundle(std::unordered_set<std::string> set);
    // Catalog files go to their copies in the persistent folder; bundles not shipped in the package
    // go to the CDN; every other id is kept.
    std::string InternalIdTransformFunc(const ResourceLocation &location) const;

    std::shared_ptr<InitializeRequest> InitializeAsync(std::function<void(Request &)> completed);
    std::shared_ptr<InitializeCodeRequest> InitializeCodeRequestAsync(std::function<void(Request &)> completed);
    std::shared_ptr<InitializeCatalogRequest>
    InitializeCatalogRequestAsync(std::shared_ptr<ICatalogUserOperation> userOperation,
                                  std::function<void(Request &)> completed);
    // Empties the stages' slots: the next InitializeAsync of each creates a fresh request.
    void InitializeReset();
};

} // namespace zemra
