/*
 * Holds started web requests in one map from URL to request. PreLoad creates, stores and sends a
 * request, GetAsync returns the stored one or starts it, and Dispose and Clear take entries out of
 * the map before disposing them.
 */
#include "zemra/boot/light_preload_web_request_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/platform/engine/log_console.h"

#include <unordered_map>

namespace zemra {
namespace {

std::unordered_map<std::string, std::shared_ptr<WebRequest>> &Cache() {
    static std::unordered_map<std::string, std::shared_ptr<WebRequest>> cache;
    static const bool registered = ResetRegistry::Register("LightPreloadWebRequestHelper", [] {
        for (auto &[url, request] : cache) request->Dispose();
        cache.clear();
    });
    (void)registered;
    return cache;
}

} // namespace

void LightPreloadWebRequestHelper::PreLoad(const std::string &url, const std::optional<std::string> &downloadDataPath,
                                           int64_t maxBodyBytes) {
    auto &cache = Cache();
    // The first call for a URL decides its download path and body limit; a later call changes
    // neither.
    if (cache.count(url)) return;
    LogConsole::Info("预加载 " + url);
    auto request = HotUpdateManager::CreateGet(url);
    if (downloadDataPath) request->SetDownloadFile(*downloadDataPath);
    if (maxBodyBytes > 0) request->SetMaxBodyBytes(maxBodyBytes);
    cache.emplace(url, request);
    request->Send();
}

std::shared_ptr<WebRequest> LightPreloadWebRequestHelper::GetAsync(const std::string &url) {
    if (!IsCached(url)) PreLoad(url, std::nullopt);
    return Cache().at(url);
}

bool LightPreloadWebRequestHelper::IsCached(const std::string &url) { return Cache().count(url) != 0; }

void LightPreloadWebRequestHelper::Dispose(const std::string &url) {
    auto &cache = Cache();
    auto found = cache.find(url);
    if (found == cache.end()) return;
    // This copy keeps the request alive once its map entry is erased, so Dispose runs on it when
    // the URL already counts as uncached.
    auto request = found->second;
    cache.erase(found);
    request->Dispose();
}

void LightPreloadWebRequestHelper::Dispose(const std::shared_ptr<WebRequest> &request) {
    if (request) Dispose(request->Url());
}

void LightPreloadWebRequestHelper::Clear() {
    auto &cache = Cache();
    // The entries move to a local map first, so code reached from a Dispose call can use the cache
    // without disturbing this loop.
    auto requests = std::move(cache);
    cache.clear();
    for (auto &[url, request] : requests) request->Dispose();
}

} // namespace zemra
