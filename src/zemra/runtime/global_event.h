// The process-wide hub of string-keyed events; callbacks take two untyped arguments and may be
// once-only. A send walks the key's list in place: callbacks added during it are not called by it,
// removed ones are skipped (slots emptied, purged when the outermost send ends), once-only ones are
// removed before they run. Removal outside a send swaps in the last callback. A throwing callback
// propagates and the list ends as after a normal send. Unknown keys are ignored; callbacks are
// removed by Delegate equality. Main thread only. Rules in docs/events.md.
#pragma once

#include "zemra/base/delegate.h"

#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zemra {

// Takes the two arguments of SendEvent; an empty std::any stands for none.
using GlobalEventCallback = Delegate<void(const std::any &, const std::any &)>;

class GlobalEvent {
public:
    // One registration, pooled.
    class CallbackInfo : public std::enable_shared_from_this<CallbackInfo> {
    public:
        static std::shared_ptr<CallbackInfo> Create();
        void Set(GlobalEventCallback callback, bool once);
        // Clears Callback and gives the info back to the pool.
        void Recycle();

        // Shared so that a send keeps calling it even if the registration is removed meanwhile.
        std::shared_ptr<const GlobalEventCallback> Callback;
        bool Once = false;
    };

    // The registrations of one key; a slot is null after a cancel until it is purged.
    class CallbackList {
    public:
        void Add(std::shared_ptr<CallbackInfo> info) { CallbackInfos.push_back(std::move(info)); }
        // Swaps the last slot in; the info is not recycled. Out of range: nothing.
        void Remove(int index);
        // Recycles and removes every slot holding an equal callback.
        void RemoveByCallback(const GlobalEventCallback &callback);
        // Recycles the slot's info and empties the slot. Out of range: nothing.
        void Cancel(int index);
        void CancelAll();
        // Drops the empty slots, last to first, by swapping in the last slot.
        void PurgeCanceled();
        void Clear();

        std::vector<std::shared_ptr<CallbackInfo>> CallbackInfos;
        bool IsInvoking = false;
        bool ContainCanceled = false;
    };

    // An empty callback throws ZemraException. The same callback may be added more than once.
    static void AddEvent(const std::string &key, GlobalEventCallback callback, bool once = false);
    static void AddOnceEvent(const std::string &key, GlobalEventCallback callback) {
        AddEvent(key, std::move(callback), true);
    }
    static void RemoveAll(const std::string &key);
    // Removes the first registration of an equal callback.
    static void RemoveEvent(const std::string &key, const GlobalEventCallback &callback);
    static void SendEvent(const std::string &key, const std::any &arg1 = {}, const std::any &arg2 = {});

    // The list of a key, or null.
    static const CallbackList *Find(const std::string &key);
};

} // namespace zemra
