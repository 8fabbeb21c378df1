/*
 * Stores a list of registrations under each string key and calls them in slot order on a send.
 * SendScope marks the list as invoking, and that flag decides how a removal works: outside a send
 * the slot is dropped at once, during one it is only emptied, so that the indexes of the running
 * walks stay put. The outermost scope then purges the empty slots. Registrations and lists are
 * pooled, and the hub is shared by all callers.
 */
#include "zemra/runtime/global_event.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/pool.h"

namespace zemra {
namespace {

DefaultPool<GlobalEvent::CallbackInfo> &InfoPool() {
    static DefaultPool<GlobalEvent::CallbackInfo> pool;
    static const bool registered = ResetRegistry::Register("GlobalEvent.CallbackInfo._pool", [] { pool.Clear(); });
    (void)registered;
    return pool;
}

struct Hub {
    std::unordered_map<std::string, std::shared_ptr<GlobalEvent::CallbackList>> keyToCallback;
    DefaultPool<GlobalEvent::CallbackList> pool;
};

Hub &State() {
    static Hub hub;
    static const bool registered = ResetRegistry::Register("GlobalEvent", [] {
        hub.keyToCallback.clear();
        hub.pool.Clear();
    });
    (void)registered;
    return hub;
}

// Does not create an entry for an unknown key. The pointer is borrowed from the map; SendEvent
// does its own lookup because it needs to share ownership.
GlobalEvent::CallbackList *FindList(const std::string &key) {
    auto &map = State().keyToCallback;
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second.get();
}

// Ends a send when it returns or throws: the outermost one purges the emptied slots.
class SendScope {
public:
    explicit SendScope(GlobalEvent::CallbackList &list) : _list(list), _wasInvoking(list.IsInvoking) {
        list.IsInvoking = true;
    }
    SendScope(const SendScope &) = delete;
    SendScope &operator=(const SendScope &) = delete;
    ~SendScope() {
        // A nested send of the same key leaves the flag and the empty slots alone: purging here
        // would move slots under the outer walk.
        if (_wasInvoking) return;
        _list.IsInvoking = false;
        if (_list.ContainCanceled) _list.PurgeCanceled();
    }

private:
    GlobalEvent::CallbackList &_list;
    bool _wasInvoking;
};

} // namespace

std::shared_ptr<GlobalEvent::CallbackInfo> GlobalEvent::CallbackInfo::Create() { return InfoPool().Allocate(); }

void GlobalEvent::CallbackInfo::Set(GlobalEventCallback callback, bool once) {
    // Builds a new callable instead of changing the old one, so a send still holding the previous
    // pointer is unaffected when a pooled info is reused.
    Callback = std::make_shared<const GlobalEventCallback>(std::move(callback));
    Once = once;
}

void GlobalEvent::CallbackInfo::Recycle() {
    Callback.reset();
    InfoPool().Recycle(shared_from_this());
}

void GlobalEvent::CallbackList::Remove(int index) {
    if (index < 0 || index >= static_cast<int>(CallbackInfos.size())) return;
    // For the last slot this moves the pointer onto itself, and pop_back() then drops it.
    CallbackInfos[index] = std::move(CallbackInfos.back());
    CallbackInfos.pop_back();
}

// Removing f from [f, g, f] gives [f, g], then [g]; the index advances only past slots that stay.
// Empty slots are passed over.
void GlobalEvent::CallbackList::RemoveByCallback(const GlobalEventCallback &callback) {
    for (size_t i = 0; i < CallbackInfos.size();) {
        auto &info = CallbackInfos[i];
        if (info && *info->Callback == callback) {
            info->Recycle();
            Remove(static_cast<int>(i)); // the swapped-in slot is examined next
        } else {
            ++i;
        }
    }
}

void GlobalEvent::CallbackList::Cancel(int index) {
    if (index < 0 || index >= static_cast<int>(CallbackInfos.size())) return;
    // Moving the pointer out leaves the slot null while the local keeps the info alive for
    // Recycle(). The size of the list does not change.
    if (auto info = std::move(CallbackInfos[index])) info->Recycle();
    ContainCanceled = true;
}

void GlobalEvent::CallbackList::CancelAll() {
    for (auto &slot : CallbackInfos)
        if (auto info = std::move(slot)) info->Recycle();
    ContainCanceled = true;
}

void GlobalEvent::CallbackList::PurgeCanceled() {
    // Going backwards, the slot swapped in has already been checked: [a, null, b, null] becomes
    // [a, null, b], then [a, b].
    for (int i = static_cast<int>(CallbackInfos.size()) - 1; i >= 0; --i)
        if (!CallbackInfos[i]) Remove(i);
    ContainCanceled = false;
}

void GlobalEvent::CallbackList::Clear() {
    CancelAll();
    CallbackInfos.clear();
    // The flags are reset after CancelAll(), which sets ContainCanceled, so the list can be used
    // afresh from the pool.
    IsInvoking = false;
    ContainCanceled = false;
}

void GlobalEvent::AddEvent(const std::string &key, GlobalEventCallback callback, bool once) {
    if (!callback) throw ZemraException("GlobalEvent.AddEvent: the callback for \"" + key + "\" is empty");
    auto &hub = State();
    auto &list = hub.keyToCallback[key];
    if (!list) list = hub.pool.Allocate();
    auto info = CallbackInfo::Create();
    info->Set(std::move(callback), once);
    list->Add(std::move(info));
}

void GlobalEvent::RemoveEvent(const std::string &key, const GlobalEventCallback &callback) {
    auto *list = FindList(key);
    if (!list) return;
    auto &infos = list->CallbackInfos;
    for (size_t i = 0; i < infos.size(); ++i) {
        if (!infos[i] || !(*infos[i]->Callback == callback)) continue;
        if (list->IsInvoking) {
            list->Cancel(static_cast<int>(i));
        } else {
            // Holds the info while its slot is overwritten, so it can still be recycled
            // afterwards.
            auto info = infos[i];
            list->Remove(static_cast<int>(i));
            info->Recycle();
        }
        return;
    }
}

void GlobalEvent::RemoveAll(const std::string &key) {
    auto &hub = State();
    auto it = hub.keyToCallback.find(key);
    if (it == hub.keyToCallback.end()) return;
    if (it->second->IsInvoking) {
        // The list stays under its key, so a callback added later in the same send joins it and
        // survives the purge.
        it->second->CancelAll();
        return;
    }
    auto list = std::move(it->second);
    hub.keyToCallback.erase(it);
    list->Clear();
    hub.pool.Recycle(std::move(list));
}

void GlobalEvent::SendEvent(const std::string &key, const std::any &arg1, const std::any &arg2) {
    auto &map = State().keyToCallback;
    auto it = map.find(key);
    if (it == map.end()) return;
    // Held so that the list outlives the send whatever the callbacks do.
    auto list = it->second;
    // Declared after the list pointer and so destroyed before it: the purge still has a live list.
    SendScope scope(*list);
    // With 3 slots at the start, a callback added during the walk lands at index 3 and is not
    // reached; a nested send counts afresh and does reach it.
    const size_t count = list->CallbackInfos.size();
    for (size_t i = 0; i < count && i < list->CallbackInfos.size(); ++i) {
        const auto &info = list->CallbackInfos[i];
        if (!info) continue;
        // Recycling the info resets its Callback, so this copy keeps the callable alive through
        // the removal and the call.
        auto callback = info->Callback;
        if (info->Once) RemoveEvent(key, *callback);
        (*callback)(arg1, arg2);
    }
}

const GlobalEvent::CallbackList *GlobalEvent::Find(const std::string &key) { return FindList(key); }

} // namespace zemra
