/*
 * Resolves the folders and CDN addresses of the hot update and starts the three boot stages.
 * Creating the manager adds the Scheduler and fills DownloadDataPath, which the stages rely on.
 * The catalog stage later calls LoadLocalBundle, and from then on the catalog system asks
 * InternalIdTransformFunc where each resource lies. That function combines the instance's
 * localBundles with the static Host, so Host must be set before a CDN bundle is resolved.
 */
#include "zemra/boot/hot_update_manager.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/initialize_catalog_request.h"
#include "zemra/boot/initialize_code_request.h"
#include "zemra/boot/hot_update_limits.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/boot/utility.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"

namespace zemra {

std::string HotUpdateManager::DownloadDataPath;
std::string HotUpdateManager::Host;
int32_t HotUpdateManager::MaxRetryTimes = 30;
std::unordered_map<std::string, std::vector<uint8_t>> HotUpdateManager::FileCache;
std::vector<std::string> HotUpdateManager::PatchedAOTAssemblyList;

namespace {

// Restores the static members; localBundles and the other instance fields are not touched here.
const bool registered = ResetRegistry::Register("HotUpdateManager", [] {
    HotUpdateManager::DownloadDataPath.clear();
    HotUpdateManager::Host.clear();
    HotUpdateManager::MaxRetryTimes = 30;
    HotUpdateManager::FileCache.clear();
    HotUpdateManager::PatchedAOTAssemblyList.clear();
});

} // namespace

std::string HotUpdateManager::Protocol() { return Utility::GetProtocol(); }

std::string HotUpdateManager::BundleDataPath() { return Application::StreamingAssetsPath() + "/addressable"; }

std::string HotUpdateManager::PlayerDataPath() { return Application::StreamingAssetsPath(); }

std::string HotUpdateManager::GetDownloadDataPath(const std::string &f) {
    std::string path = DownloadDataPath + "/" + f;
    Utility::CreateDirectoryIfNecessary(path);
    return path;
}

std::shared_ptr<WebRequest> HotUpdateManager::CreateGet(const std::string &url) {
    auto request = WebRequest::Get(url);
    if (HotUpdateLimits::StallSeconds > 0)
        request->SetLowSpeedLimit(static_cast<long>(HotUpdateLimits::StallBytes), HotUpdateLimits::StallSeconds);
    return request;
}

void HotUpdateManager::OnCreate() {
    Object()->AddBehaviour<Scheduler>();
    // Until this runs the path is empty, and GetDownloadDataPath("catalog.json") would give
    // "/catalog.json" at the file system root.
    DownloadDataPath = Application::PersistentDataPath();
}

Scheduler *HotUpdateManager::SchedulerBehaviour() const { return Object()->GetBehaviour<Scheduler>(); }

void HotUpdateManager::LoadLocalBundle(std::unordered_set<std::string> set) {
    // Replaces the earlier set rather than adding to it, so a retried catalog stage starts from
    // the new list.
    localBundles = std::move(set);
    // The installed function can outlast the manager; once the handle is empty, ids pass through
    // unchanged.
    WeakHandle<HotUpdateManager> self(this);
    CatalogSystem::SetInternalIdTransformFunc([self](const ResourceLocation &location) {
        if (auto *manager = self.Get()) return manager->InternalIdTransformFunc(location);
        return location.InternalId();
    });
}

std::string HotUpdateManager::InternalIdTransformFunc(const ResourceLocation &location) const {
    const std::string &id = location.InternalId();
    std::string fileName = Files::GetFileName(id);
    // Tested before the bundle rule, because catalog.bundle also ends in ".bundle" and would
    // otherwise be sent to the CDN when localBundles does not name it.
    if (fileName == "settings.json" || fileName == "catalog.json" || fileName == "catalog.bundle")
        return GetDownloadDataPath(fileName);
    // The length test keeps size() - 7 from wrapping around for short names. With a.bundle missing
    // from localBundles, "x/a.bundle" becomes Host + "/addressable/a.bundle"; when the set holds
    // it, the id stays "x/a.bundle".
    bool isBundle = fileName.size() >= 7 && fileName.compare(fileName.size() - 7, 7, ".bundle") == 0;
    if (isBundle && !localBundles.count(fileName)) return GetBundleDownloadDataURl(fileName);
    return id;
}

std::shared_ptr<InitializeRequest> HotUpdateManager::InitializeAsync(std::function<void(Request &)> completed) {
    return InitializeRequest::InitializeAsync(std::move(completed));
}

std::shared_ptr<InitializeCodeRequest>
HotUpdateManager::InitializeCodeRequestAsync(std::function<void(Request &)> completed) {
    return InitializeCodeRequest::InitializeAsync(std::move(completed));
}

std::shared_ptr<InitializeCatalogRequest>
HotUpdateManager::InitializeCatalogRequestAsync(std::shared_ptr<ICatalogUserOperation> userOperation,
                                                std::function<void(Request &)> completed) {
    return InitializeCatalogRequest::InitializeAsync(std::move(userOperation), std::move(completed));
}

void HotUpdateManager::InitializeReset() {
    InitializeRequest::Reset();
    InitializeCodeRequest::Reset();
    InitializeCatalogRequest::Reset();
}

} // namespace zemra
