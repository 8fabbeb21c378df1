// AssetRequest: one load of the asset manager, filed under (key, asset type), with its reference
// count over one catalog operation handle and its completion handlers. Created, counted, parked
// for a delayed release and recycled only by AssetManager; callers hold it by shared_ptr, add
// handlers and give their references back (AddRef/DecRef, or the manager's Release). Main thread
// only. The counting rules are written above the class and in docs/assets.md.
#pragma once

#include "zemra/assets/asset_request_container.h"
#include "zemra/platform/catalog/operation_handle.h"
#include "zemra/runtime/heap_node.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace zemra {

class AssetBundle;

// The count and the handle move together: while RefCount() is n >= 1 the request holds n
// references of its handle (1 from the load, one more per AddRef); while it waits for its
// delayed release with a count of 0 it still holds 1; once recycled it holds none and its count
// is -1, so a late DecRef from a former owner does nothing. Completed handlers run once, from
// AssetManager::Update after the handle is done (succeeded or failed), and only while somebody
// holds a reference; a handler may subscribe anew.
class AssetRequest final : public HeapNode, public std::enable_shared_from_this<AssetRequest> {
public:
    using CompletedHandler = std::function<void(AssetRequest &)>;
    static constexpr int32_t DefaultDelayReleaseTick = 600;

    // Ticks (AssetManager::Update calls) the request stays loaded after its count reaches zero.
    int32_t DelayReleaseTick = DefaultDelayReleaseTick;
    // The tick at which the delayed release happens.
    int32_t ReleaseTick = 0;
    std::string Key;
    std::type_index Type = typeid(void);
    // The manager's requests of the same key; null once recycled.
    AssetRequestContainer *Container = nullptr;
    OperationHandle Handle;

    // Last known progress (0..1); kept when the handle fails or goes away.
    float PercentComplete();
    // The loaded asset of a single load or a scene load (its SceneAsset); null otherwise.
    std::shared_ptr<Asset> Result() const;
    // The loaded assets of a multi-asset load, in location order.
    const std::vector<std::shared_ptr<Asset>> &Results() const;
    // The asset as T (a data-asset record when T is one); null for another type.
    template <typename T> std::shared_ptr<T> ResultAs() const { return Handle.ResultAs<T>(); }
    // The loaded scene of a scene load.
    Scene SceneResult() const { return Handle.SceneResult(); }
    // The engine bundle when the result is one.
    std::shared_ptr<zemra::AssetBundle> AssetBundle() const;
    // Why the load failed ("" otherwise).
    const std::string &Error() const { return Handle.Error(); }

    // The Completed event. AddCompleted returns an id for RemoveCompleted.
    int AddCompleted(CompletedHandler handler);
    void RemoveCompleted(int id);
    // The set-only `completed` property: adds a handler, never replaces one.
    void completed(CompletedHandler handler) { AddCompleted(std::move(handler)); }

    int32_t RefCount() const { return _ref; }
    bool Succeed() const { return Handle.IsValid() && Handle.Status() == OperationStatus::Succeeded; }
    bool IsDone() const { return Handle.IsDone(); }

    // One more reference, and one more of the handle.
    void AddRef();
    // One reference less: at zero the request is parked for its delayed release (keeping one
    // handle reference); above zero one handle reference is given back. Nothing at 0 or below.
    void DecRef();
    std::string ToString() const;

    bool LessThan(const HeapNode &other) const override {
        return ReleaseTick < static_cast<const AssetRequest &>(other).ReleaseTick;
    }
    int32_t HeapKey() const { return ReleaseTick; }
    static bool HeapKeyLess(int32_t a, int32_t b) { return a < b; }

private:
    friend class AssetManager;

    void SetHandle(AssetRequestContainer *container, const std::string &key, std::type_index type,
                   OperationHandle handle);
    void AddRefIgnoreHandle() { ++_ref; }
    void Recycle();
    void InvokeComplete();
    void DebugInfo(std::string &builder) const;

    float _percentComplete = 0;
    std::vector<std::pair<int, CompletedHandler>> _completed;
    int _nextHandlerId = 1;
    int _handleHandlerId = 0; // our subscription to the handle's completion
    int32_t _ref = 0;
};

} // namespace zemra
