/*
 * Keeps the reference count of a load in step with its catalog handle and runs its completion
 * handlers. SetHandle files the request in its container and subscribes to the handle, whose
 * completion only queues the request with AssetManager; the manager's Update later calls
 * InvokeComplete. DecRef parks the request with the manager at zero, and Recycle gives back the
 * counted references and resets the object for another SetHandle.
 */
#include "zemra/assets/asset_request.h"

#include "zemra/assets/asset_manager.h"
#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/engine/log_console.h"

namespace zemra {
namespace {

const char *Bool(bool value) { return value ? "True" : "False"; }

} // namespace

float AssetRequest::PercentComplete() {
    if (!Handle.IsValid() || Handle.Status() == OperationStatus::Failed) return _percentComplete;
    _percentComplete = Handle.PercentComplete();
    return _percentComplete;
}

std::shared_ptr<Asset> AssetRequest::Result() const { return Handle.Result(); }

const std::vector<std::shared_ptr<Asset>> &AssetRequest::Results() const { return Handle.Results(); }

std::shared_ptr<zemra::AssetBundle> AssetRequest::AssetBundle() const {
    return std::dynamic_pointer_cast<zemra::AssetBundle>(Handle.Result());
}

int AssetRequest::AddCompleted(CompletedHandler handler) {
    // Ids start at 1, so the 0 returned for an empty handler matches no entry in RemoveCompleted.
    if (!handler) return 0;
    int id = _nextHandlerId++;
    _completed.emplace_back(id, std::move(handler));
    return id;
}

void AssetRequest::RemoveCompleted(int id) {
    std::erase_if(_completed, [id](const auto &entry) { return entry.first == id; });
}

void AssetRequest::AddRef() {
    ++_ref;
    Handle.Acquire();
}

void AssetRequest::DecRef() {
    if (_ref <= 0) return;
    // From a count of 3, two calls each release the handle once; the third parks the request with
    // one handle reference left, so the content stays loaded.
    if (--_ref == 0)
        AssetManager::AddNeedReleaseRequest(this);
    else
        Handle.Release();
}

void AssetRequest::SetHandle(AssetRequestContainer *container, const std::string &key, std::type_index type,
                             OperationHandle handle) {
    container->Set(type, shared_from_this());
    Container = container;
    Type = type;
    Handle = std::move(handle);
    Key = key;
    Index = -1;
    // Stands for the reference that came with the load, so no Acquire is made here.
    _ref = 1;
    _percentComplete = 0;
    // Weak, because the request owns the handle: a strong pointer in the handle's callback would
    // tie the two into a cycle.
    std::weak_ptr<AssetRequest> self = weak_from_this();
    _handleHandlerId = Handle.AddCompleted([self](OperationHandle &) {
        if (auto request = self.lock()) AssetManager::AddCompleteRequest(request);
    });
}

void AssetRequest::Recycle() {
    if (Handle.IsValid()) {
        Handle.RemoveCompleted(_handleHandlerId);
        while (--_ref >= 0) Handle.Release();
    }
    _ref = -1;
    _handleHandlerId = 0;
    _completed.clear();
    Container = nullptr;
    Type = typeid(void);
    Index = -1;
    DelayReleaseTick = DefaultDelayReleaseTick;
}

void AssetRequest::InvokeComplete() {
    if (_ref <= 0) {
        // Nobody holds the request any more: the handlers of its former owners are dropped, so
        // that whoever takes it back from its delayed release sees only its own.
        _completed.clear();
        return;
    }
    if (_completed.empty()) return;
    // The handlers move to a local list, so one that subscribes or unsubscribes does not disturb
    // the loop. A handler removed during the loop is still called.
    auto handlers = std::move(_completed);
    _completed.clear();
    for (auto &[id, handler] : handlers) {
        try {
            handler(*this);
        } catch (const std::exception &e) {
            // One failing handler must not cost the others their call, nor stop the dispatch.
            LogConsole::Exception(e, "AssetRequest " + Key);
        }
    }
    // Skipped when a handler has subscribed anew, since the swap would lose that entry.
    if (_completed.empty()) {
        handlers.clear();
        _completed.swap(handlers); // keeps the capacity for the next subscriber
    }
}

std::string AssetRequest::ToString() const {
    bool valid = Handle.IsValid();
    return format("{} ref: {} valid: {} IsDone: {} Succeed: {} Index: {} Type: {}", Key, _ref, Bool(valid),
                  Bool(valid && Handle.IsDone()), Bool(Succeed()), Index,
                  Type == std::type_index(typeid(void)) ? std::string() : FullNameOf(Type));
}

void AssetRequest::DebugInfo(std::string &builder) const {
    builder += format("    Handle：名称: {}, 状态: {}，数量：{}\n", Handle.DebugName(), zemra::ToString(Handle.Status()),
                      _ref);
}

} // namespace zemra
