// AssetManager: releases, the tick (completions and delayed releases), reports and the cache.
#include "zemra/assets/asset_manager.h"

#include "zemra/assets/detail/asset_manager_state.h"
#include "zemra/core/debugger.h"
#include "zemra/core/logger.h"
#include "zemra/platform/catalog/bundle_cache.h"
#include "zemra/platform/engine/files.h"

#include <algorithm>
#include <limits>

namespace zemra {

using detail::Assets;

// ---- bookkeeping shared with AssetRequest

void AssetManager::AddCompleteRequest(const RequestPtr &request) {
    // While a dispatch runs, requests go to the second list, so a load finished by a handler waits
    // for the next Update instead of lengthening the current pass. Within a list a request is kept
    // once.
    auto &s = Assets();
    auto &list = s.isDispatching ? s.toAddCompleteRequests : s.completeRequests;
    if (std::find(list.begin(), list.end(), request) == list.end()) list.push_back(request);
}

// Expects a request whose count has just reached zero and which still holds one handle reference.
// With currentTick 100 and a delay of 600 it falls due at 700, which the 600th following Update
// reaches.
void AssetManager::AddNeedReleaseRequest(AssetRequest *request) {
    auto &s = Assets();
    // Saturated: a delay meant as "practically never" must not wrap round to "at once".
    int64_t due = int64_t(request->DelayReleaseTick) + s.currentTick;
    request->ReleaseTick = int32_t(std::clamp<int64_t>(due, std::numeric_limits<int32_t>::min(),
                                                       std::numeric_limits<int32_t>::max()));
    s.heap.Push(request);
}

void AssetManager::DestroyAssetRequest(AssetRequest *request) {
    // Recycle leaves a null Container and a count of -1, so a second call stops here and the
    // request cannot enter the pool twice.
    if (!request->Container && request->RefCount() < 0) return; // recycled already
    // The container's entry may be the last owner; this pointer keeps the request alive until it
    // moves into the pool.
    RequestPtr keep = request->shared_from_this();
    // Must come before Recycle, which resets Container and Type. The comparison spares another
    // request that has since been filed under the same type.
    if (request->Container && request->Container->Find(request->Type) == request)
        request->Container->Remove(request->Type);
    request->Recycle();
    Assets().assetRequestPool.push_back(std::move(keep));
}

// ---- releases

void AssetManager::Release(const std::string &key, bool force) {
    auto &s = Assets();
    const AssetRequestContainer *container = s.keyToDynamicAssets.Find(key);
    if (!container || container->Empty()) return;
    // The walk goes over a copy, because DestroyAssetRequest takes entries out of the container.
    // The shared pointers also keep the requests alive meanwhile.
    auto &scratch = s.releaseAssetRequests;
    size_t first = scratch.size(); // a release may run inside another one's walk
    for (const auto &entry : *container) scratch.push_back(entry.second);
    for (size_t i = first; i < scratch.size(); ++i) {
        // Read by index each time, since a nested release may grow the vector and move its
        // elements.
        AssetRequest *request = scratch[i].get();
        if (!force)
            request->DecRef();
        else if (request->RefCount() >= 1) // requests waiting for their delayed release are left to it
            DestroyAssetRequest(request);
    }
    // Cuts off only this call's entries. If an outer walk had put 3 there, first is 3 and those 3
    // remain.
    scratch.resize(first);
}

void AssetManager::Release(const std::string &key, std::type_index type, bool force) {
    const AssetRequestContainer *container = Assets().keyToDynamicAssets.Find(key);
    if (!container) return;
    if (AssetRequest *request = container->Find(type)) {
        if (!force)
            request->DecRef();
        else if (request->RefCount() != 0)
            DestroyAssetRequest(request);
        return;
    }
    // Reached only when the key has a container but no request of this type; an unknown key
    // returns silently above. The types that are filed under the key are listed next.
    Logger::Warn("未找到要释放的资源（" + key + "【" + SimpleNameOf(type) + "】），卸载的资源类型传入错误，或者资源已被删除");
    for (const auto &entry : *container)
        Logger::Warn("    此地址（" + key + "）加载的资源类型：" + SimpleNameOf(entry.first));
}

void AssetManager::ReleaseAll(bool includeStatic) {
    auto &s = Assets();
    // Both queues go first, so no completion is dispatched for a request recycled below. Inside a
    // handler this also ends the running dispatch loop, whose list is now empty.
    s.completeRequests.clear();
    s.toAddCompleteRequests.clear();
    auto recycleAll = [&s](detail::AssetKeyMap &map) {
        for (auto &[key, container] : map) {
            for (const auto &entry : container) {
                AssetRequest *request = entry.second.get();
                // A request waiting for its delayed release still holds one handle reference.
                if (s.heap.Remove(request) && request->Handle.IsValid()) request->Handle.Release();
                request->Recycle();
            }
        }
        map.Clear();
    };
    recycleAll(s.keyToDynamicAssets);
    if (includeStatic) recycleAll(s.keyToStaticAssets);
}

void AssetManager::ReleaseScene(const std::string &key, std::function<void(const Scene &)> onUnloaded) {
    std::type_index type = detail::SceneType();
    const AssetRequestContainer *container = Assets().keyToDynamicAssets.Find(key);
    AssetRequest *request = container ? container->Find(type) : nullptr;
    // No listener is added for a load that ended without a valid scene, as no unload could ever
    // match it.
    if (request && onUnloaded && !(request->IsDone() && !request->SceneResult().IsValid())) {
        // The scene of this request only: a scene still loading is known once its load completes.
        auto released = std::make_shared<Scene>(request->SceneResult());
        if (!request->IsDone()) {
            // The callback is attached to a copy of the handle, and the shared Scene passes the
            // result on to the unload listener.
            OperationHandle handle = request->Handle;
            handle.AddCompleted([released](OperationHandle &done) { *released = done.SceneResult(); });
        }
        // The listener needs its own id to remove itself, but the id is known only once the
        // listener has been added; hence the shared cell.
        auto id = std::make_shared<int>(0);
        *id = SceneManager::AddSceneUnloadedListener([released, id, onUnloaded](const Scene &scene) {
            if (!released->IsValid() || !(scene == *released)) return;
            // Removed before the call, so an unload triggered by onUnloaded cannot run it again.
            SceneManager::RemoveSceneUnloadedListener(*id);
            onUnloaded(scene);
        });
    }
    // Comes last, so the listener is in place before the reference is given up.
    Release(key, type, false);
}

// ---- the tick

void AssetManager::ProcessCompleteRequests() {
    auto &s = Assets();
    if (!s.completeRequests.empty()) {
        s.isDispatching = true;
        // By index: a handler may release everything, which empties the list.
        for (size_t i = 0; i < s.completeRequests.size(); ++i) {
            // A copy, because a handler that calls ReleaseAll clears the list while this request
            // is still in use.
            RequestPtr request = s.completeRequests[i];
            // A request recycled and loaded again may hold a new, unfinished handle. It is skipped
            // here and queued again when that handle completes.
            if (request->Handle.IsDone()) request->InvokeComplete();
        }
        s.completeRequests.clear();
        s.isDispatching = false;
    }
    // What was queued during the dispatch moves over for the next Update; requests whose Index is
    // not -1 are dropped.
    if (!s.toAddCompleteRequests.empty()) {
        for (auto &request : s.toAddCompleteRequests)
            if (request->Index == -1) s.completeRequests.push_back(std::move(request));
        s.toAddCompleteRequests.clear();
    }
}

void AssetManager::Update() {
    auto &s = Assets();
    // Completions go before the releases, so handlers can still take or give back references. A
    // request dropped to zero in a handler with a delay of 0 is released in this same Update.
    ProcessCompleteRequests();
    ++s.currentTick;
    while (AssetRequest *top = s.heap.Top()) {
        // The top has the smallest ReleaseTick, so once it is not due, nothing below it is.
        if (s.currentTick < top->ReleaseTick) break;
        s.heap.Pop();
        // Gives back the reference kept while parked; with a count of 0, the Recycle inside
        // DestroyAssetRequest releases none.
        if (top->Handle.IsValid()) top->Handle.Release();
        DestroyAssetRequest(top);
    }
}

int32_t AssetManager::CurrentTick() { return Assets().currentTick; }
int AssetManager::PendingReleaseCount() { return Assets().heap.Count(); }
int AssetManager::PooledRequestCount() { return int(Assets().assetRequestPool.size()); }

// ---- reports and the cache

void AssetManager::DebugInfo() {
    auto &s = Assets();
    std::string builder = "当前游戏：" + CurrentGame() + "\n";
    auto writeMap = [&builder](const detail::AssetKeyMap &map) {
        for (const auto &[key, container] : map) {
            builder += "  资源路径：" + key + "\n";
            for (const auto &[type, request] : container) {
                builder += "    Type: " + SimpleNameOf(type) + "\n";
                request->DebugInfo(builder);
            }
        }
    };
    builder += "加载的【动态资源】\n";
    writeMap(s.keyToDynamicAssets);
    builder += "加载的【静态资源】\n";
    writeMap(s.keyToStaticAssets);
    // Drops the final newline; the text ends with one even when both maps are empty.
    builder.pop_back();
    Debugger::Log(builder);
}

void AssetManager::SwitchCache(const std::string &gameName) {
    auto defaultCache = BundleCacheSet::DefaultCache();
    std::string path = defaultCache->Path() + "/" + gameName;
    auto current = BundleCacheSet::CurrentCacheForWriting();
    // Already current: nothing changes, and other caches are not removed either.
    if (current && current->Path() == path) return;
    if (!Files::DirectoryExists(path)) Files::CreateDirectory(path);
    auto cache = BundleCacheSet::GetCacheByPath(path);
    if (!cache || !cache->Valid()) cache = BundleCacheSet::AddCache(path);
    BundleCacheSet::SetCurrentCacheForWriting(cache);
    // Runs from the last index down, so removing a cache does not shift those still to be visited.
    for (int i = BundleCacheSet::CacheCount() - 1; i >= 0; --i) {
        auto other = BundleCacheSet::GetCacheAt(i);
        if (other && other != defaultCache && other != cache) BundleCacheSet::RemoveCache(other);
    }
    Logger::Log("默认缓存目录：" + defaultCache->Path());
    Logger::Log("当前缓存目录：" + path);
}

} // namespace zemra
