// Int-typed events with listeners registered per receiver (removable all at once). Send() calls a
// type's actions (of all receivers, or one) on a snapshot: changes made during a dispatch do not
// change it, a nested send runs completely first; then the arguments are offered back. A throwing
// action propagates (arguments not offered back) and leaves the manager usable. Unknown receivers
// and types are ignored; actions are removed by Delegate equality. Main thread only; a manager may
// be destroyed inside its own dispatch. Rules in docs/events.md.
#pragma once

#include "zemra/base/delegate.h"
#include "zemra/runtime/detail/dense_index.h"
#include "zemra/runtime/detail/snapshot_list.h"
#include "zemra/runtime/event_args.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace zemra {

// Receivers are told apart by identity; the manager never dereferences them.
class IEventReceiver {
public:
    virtual ~IEventReceiver() = default;
};

// Takes the event's arguments, which may be null.
using EventAction = Delegate<void(EventArgs *)>;

class EventManager {
public:
    // The actions of one event type, of one receiver or of all receivers.
    class EventHandler : public std::enable_shared_from_this<EventHandler> {
    public:
        EventHandler() = default;
        EventHandler(const EventHandler &) = delete;
        EventHandler &operator=(const EventHandler &) = delete;

        // Takes a handler from the shared pool.
        static std::shared_ptr<EventHandler> Create();

        bool HasAction() const { return !_actions.Items().empty(); }
        const std::vector<EventAction> &Actions() const { return _actions.Items(); }
        bool Recycled() const { return _recycled; }

        void AddAction(const EventAction &action) { _actions.Write().push_back(action); }
        // Removes the first equal action; false when there was none.
        bool RemoveAction(const EventAction &action);
        void Invoke(EventArgs *eventArgs) const {
            if (_recycled || !HasAction()) return;
            // The snapshot keeps the actions alive and unchanged even if this handler is emptied,
            // recycled or destroyed by one of them.
            auto snapshot = _actions.Read();
            for (const auto &action : snapshot.Items()) action(eventArgs);
        }
        // Empties the handler and gives it back to the pool.
        void Recycle();

    private:
        detail::SnapshotList<EventAction> _actions;
        bool _recycled = false;
    };

    using EventHandlerMap = std::unordered_map<int, std::shared_ptr<EventHandler>>;

    EventManager() = default;
    EventManager(const EventManager &) = delete;
    EventManager &operator=(const EventManager &) = delete;

    // With onlyOneAction a receiver keeps at most one action per type: a second Add is ignored.
    // A null receiver or an empty action throws ZemraException.
    void Add(IEventReceiver *receiver, int eventType, const EventAction &action, bool onlyOneAction = true);
    void Remove(IEventReceiver *receiver);
    void Remove(IEventReceiver *receiver, int eventType);
    void Remove(IEventReceiver *receiver, int eventType, const EventAction &action);
    // Inline with Invoke: the dispatch is the hot path.
    void Send(int eventType, EventArgs *eventArgs = nullptr) {
        if (auto *handler = FindHandler(eventType)) Dispatch(*handler, eventArgs);
    }
    void Send(IEventReceiver *receiver, int eventType, EventArgs *eventArgs = nullptr);
    void Clear();

    const EventHandlerMap &EventHandlers() const { return _eventHandlers; }

private:
    static void Dispatch(const EventHandler &handler, EventArgs *eventArgs) {
        handler.Invoke(eventArgs);
        if (eventArgs) eventArgs->TryRecycle();
    }

    EventHandler *FindHandler(int eventType) const {
        if (_denseHandlers.Covers(eventType)) return _denseHandlers.Find(eventType);
        auto it = _eventHandlers.find(eventType);
        return it == _eventHandlers.end() ? nullptr : it->second.get();
    }

    EventHandlerMap _eventHandlers;
    detail::DenseIndex<EventHandler> _denseHandlers;
    std::unordered_map<const IEventReceiver *, std::shared_ptr<EventHandlerMap>> _receiverEvents;
};

} // namespace zemra
