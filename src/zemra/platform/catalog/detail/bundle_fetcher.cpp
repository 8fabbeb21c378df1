/*
 * Downloads bundle versions and tells everyone waiting for one how it ended. Fetch records a
 * transfer in the running table and queues it; Start sends the request when its turn comes, and
 * the completion handler checks the file, commits or discards it and calls Finish. The table keeps
 * a fetch alive while it runs, whereas the queue and the request refer to it weakly. Each queued
 * job has to report Finished to the queue when it ends.
 */
#include "zemra/platform/catalog/detail/bundle_fetcher.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/web_request_queue.h"
#include "zemra/platform/engine/web_request.h"

#include <unordered_map>

namespace zemra::detail {

struct BundleFetch {
    std::string key, bundleName, hash, url;
    int64_t size = 0;
    std::weak_ptr<BundleCache> cache; // the one written to
    std::shared_ptr<WebRequest> request;
    int64_t downloaded = 0;
    bool done = false;
    std::vector<BundleFetcher::Done> waiters;
};

namespace {

std::unordered_map<std::string, std::shared_ptr<BundleFetch>> &Running() {
    static std::unordered_map<std::string, std::shared_ptr<BundleFetch>> running;
    static const bool registered = ResetRegistry::Register("BundleFetcher", [] {
        // Disposes the requests before dropping the fetches that own them.
        for (auto &[key, fetch] : running)
            if (fetch->request) fetch->request->Dispose();
        running.clear();
    });
    (void)registered;
    return running;
}

// Callers must hold their own reference, because the erase drops the table's. Erasing before the
// waiters run lets a waiter that asks for the same version again start a new transfer instead of
// joining the finished one.
void Finish(const std::shared_ptr<BundleFetch> &fetch, const std::string &error) {
    if (fetch->done) return;
    fetch->done = true;
    Running().erase(fetch->key);
    auto waiters = std::move(fetch->waiters);
    for (auto &w : waiters) w(error);
}

void Start(const std::shared_ptr<BundleFetch> &fetch) {
    auto cache = BundleCacheSet::CurrentCacheForWriting();
    std::string error;
    std::string target = cache->CachedPath(fetch->bundleName, fetch->hash);
    // An empty target skips the second test and leaves error empty, which selects the general
    // message.
    if (target.empty() || cache->TemporaryPath(fetch->bundleName, &error).empty()) {
        WebRequestQueue::Finished();
        Finish(fetch, "Cannot download " + fetch->bundleName + ": " +
                          (error.empty() ? "no cache folder for downloads" : error));
        return;
    }
    fetch->cache = cache;
    fetch->request = WebRequest::Get(fetch->url);
    fetch->request->SetDownloadFile(target);
    // The fetch owns the request, so a strong capture in its handler would form a cycle.
    std::weak_ptr<BundleFetch> weak = fetch;
    fetch->request->SetCompleted([weak](WebRequest &request) {
        auto fetch = weak.lock();
        if (!fetch) return;
        WebRequestQueue::Finished();
        // Saved before the request is dropped, since DownloadedBytes falls back to this number
        // afterwards.
        fetch->downloaded = request.DownloadedBytes();
        std::string why;
        if (!request.Error().empty()) {
            why = request.Error() + "(" + request.Url() + ")";
        } else if (request.DownloadedBytes() != fetch->size) {
            why = "size " + std::to_string(request.DownloadedBytes()) + " != " + std::to_string(fetch->size);
        } else if (request.FileMd5() != fetch->hash) {
            why = "hash " + request.FileMd5() + " != " + fetch->hash;
        }
        if (why.empty()) {
            std::string commitError;
            if (!request.CommitFile(&commitError))
                why = commitError.empty() ? "cannot store it" : commitError;
            else if (auto cache = fetch->cache.lock())
                cache->NoteStored(fetch->bundleName, fetch->hash);
        } else {
            request.DiscardFile();
        }
        fetch->request->Dispose();
        fetch->request = nullptr;
        Finish(fetch, why.empty() ? std::string() : "Bundle " + fetch->bundleName + " rejected: " + why);
    });
    fetch->request->Send();
}

} // namespace

std::shared_ptr<BundleFetch> BundleFetcher::Fetch(const ResourceLocation &bundle, Done done) {
    // The location must carry bundle data, as it is dereferenced without a test.
    const BundleRequestOptions *data = bundle.Data();
    std::string key = data->bundleName + "/" + data->hash;
    auto &running = Running();
    if (auto it = running.find(key); it != running.end()) {
        // A later caller only adds its callback; the transfer keeps the URL resolved for the first
        // one.
        it->second->waiters.push_back(std::move(done));
        return it->second;
    }
    auto fetch = std::make_shared<BundleFetch>();
    fetch->key = key;
    fetch->bundleName = data->bundleName;
    fetch->hash = data->hash;
    fetch->size = data->bundleSize;
    fetch->url = CatalogSystem::TransformInternalId(bundle);
    fetch->waiters.push_back(std::move(done));
    // Entered before queuing, so a job that starts and fails at once finds its entry to erase.
    running.emplace(key, fetch);
    std::weak_ptr<BundleFetch> weak = fetch;
    // A fetch dropped by a reset before its turn only gives its queue slot back.
    WebRequestQueue::Enqueue([weak] {
        if (auto f = weak.lock(); f && !f->done)
            Start(f);
        else
            WebRequestQueue::Finished();
    });
    return fetch;
}

int64_t BundleFetcher::DownloadedBytes(const BundleFetch &fetch) {
    int64_t bytes = fetch.request ? fetch.request->DownloadedBytes() : fetch.downloaded;
    // Capped at the declared size, so 1200 bytes received for a bundle of 1000 count as 1000 and
    // progress cannot pass the total.
    return std::min(bytes, fetch.size);
}

bool BundleFetcher::IsDone(const BundleFetch &fetch) { return fetch.done; }

size_t BundleFetcher::InFlight() { return Running().size(); }

} // namespace zemra::detail
