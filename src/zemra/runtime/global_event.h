// A process-wide hub of events identified by a string key; listeners are callbacks of two untyped
// arguments, optionally called once only. SendEvent() walks the key's list in place: callbacks
// added during a send are not called by it, callbacks removed during it are not called later in it
// (their slots are emptied and purged when the outermost send ends), and a once-only callback is
// removed before it runs. Removal outside a send swaps the last callback into the hole, so the order
// of the rest changes. A throwing callback ends that send and propagates; the list is left as after
// a normal end. Unknown keys are ignored. Callbacks are found again by Delegate equality.
// Main thread only.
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
