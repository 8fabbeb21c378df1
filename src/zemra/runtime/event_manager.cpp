/*
 * Keeps each registered action in two lists: the receiver's own handler for the event type, and
 * the handler that gathers that type's actions across receivers. Add appends to both; the Remove
 * overloads start from the receiver's handler and take the same actions off the type's one, so the
 * two must change together. A send to one receiver reads the first list, a send by type the
 * second. Handlers and per-receiver maps come from pools and go back to them emptied.
 */
#include "zemra/runtime/event_manager.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/pool.h"

#include <algorithm>

namespace zemra {
namespace {

DefaultPool<EventManager::EventHandler> &HandlerPool() {
    static DefaultPool<EventManager::EventHandler> pool;
    // A static initializer runs once, so the reset is registered on the first use of the pool; the
    // lambda needs no capture because the pool is static.
    static const bool registered = ResetRegistry::Register("EventManager.EventHandler._pool", [] { pool.Clear(); });
    (void)registered;
    return pool;
}

DefaultPool<EventManager::EventHandlerMap> &EventToActionsPool() {
    static DefaultPool<EventManager::EventHandlerMap> pool;
    static const bool registered = ResetRegistry::Register("EventManager._eventToActionsPool", [] { pool.Clear(); });
    (void)registered;
    return pool;
}

} // namespace

std::shared_ptr<EventManager::EventHandler> EventManager::EventHandler::Create() {
    auto handler = HandlerPool().Allocate();
    handler->_recycled = false;
    return handler;
}

bool EventManager::EventHandler::RemoveAction(const EventAction &action) {
    const auto &items = _actions.Items();
    auto found = std::find(items.begin(), items.end(), action);
    if (found == items.end()) return false;
    // The position crosses over as an index, since an iterator from Items() need not be valid in
    // the vector Write() returns.
    auto index = found - items.begin();
    auto &writable = _actions.Write();
    writable.erase(writable.begin() + index);
    return true;
}

void EventManager::EventHandler::Recycle() {
    _actions.Clear();
    _recycled = true;
    // Needs a shared_ptr owner, which handlers from Create() have.
    HandlerPool().Recycle(shared_from_this());
}

void EventManager::Add(IEventReceiver *receiver, int eventType, const EventAction &action, bool onlyOneAction) {
    if (!receiver) throw ZemraException("EventManager.Add: the receiver is null");
    if (!action) throw ZemraException("EventManager.Add: the action is empty");
    auto &all = _eventHandlers[eventType];
    if (!all) {
        all = EventHandler::Create();
        _denseHandlers.Set(eventType, all.get());
    }
    auto &events = _receiverEvents[receiver];
    if (!events) events = EventToActionsPool().Allocate();
    auto &own = (*events)[eventType];
    if (own) {
        // Looks at whether the receiver has an action for this type, not at which one: with A
        // registered for type 5, adding B returns here and both lists keep only A. A handler
        // emptied by Remove passes and is reused.
        if (onlyOneAction && own->HasAction()) return;
    } else {
        own = EventHandler::Create();
    }
    own->AddAction(action);
    all->AddAction(action);
}

void EventManager::Remove(IEventReceiver *receiver) {
    auto it = _receiverEvents.find(receiver);
    if (it == _receiverEvents.end()) return;
    auto events = std::move(it->second);
    _receiverEvents.erase(it);
    for (auto &[eventType, handler] : *events) {
        auto all = _eventHandlers.find(eventType);
        if (all != _eventHandlers.end())
            for (const auto &action : handler->Actions()) all->second->RemoveAction(action);
        // Must follow the loop above, which still reads the actions that Recycle() clears.
        handler->Recycle();
    }
    events->clear();
    EventToActionsPool().Recycle(std::move(events));
}

void EventManager::Remove(IEventReceiver *receiver, int eventType) {
    auto it = _receiverEvents.find(receiver);
    if (it == _receiverEvents.end()) return;
    auto &events = *it->second;
    auto own = events.find(eventType);
    if (own == events.end()) return;
    // Taken out of the map first, so that the handler survives the erase and its actions can still
    // be read.
    auto handler = std::move(own->second);
    events.erase(own);
    auto all = _eventHandlers.find(eventType);
    if (all != _eventHandlers.end())
        for (const auto &action : handler->Actions()) all->second->RemoveAction(action);
    handler->Recycle();
}

void EventManager::Remove(IEventReceiver *receiver, int eventType, const EventAction &action) {
    auto it = _receiverEvents.find(receiver);
    if (it == _receiverEvents.end()) return;
    auto own = it->second->find(eventType);
    if (own == it->second->end()) return;
    // Only what this receiver registered comes off the shared list, so another receiver's equal
    // action stays where it is.
    if (!own->second->RemoveAction(action)) return;
    auto all = _eventHandlers.find(eventType);
    if (all != _eventHandlers.end()) all->second->RemoveAction(action);
}

void EventManager::Send(IEventReceiver *receiver, int eventType, EventArgs *eventArgs) {
    if (!receiver) return;
    auto it = _receiverEvents.find(receiver);
    if (it == _receiverEvents.end()) return;
    auto own = it->second->find(eventType);
    // Without a handler the send ends before Dispatch, so TryRecycle() is not called.
    if (own == it->second->end()) return;
    Dispatch(*own->second, eventArgs);
}

void EventManager::Clear() {
    for (auto &[eventType, handler] : _eventHandlers) handler->Recycle();
    _eventHandlers.clear();
    // The index holds raw pointers to the handlers just released, so it is emptied together with
    // the map.
    _denseHandlers.Clear();
    for (auto &[receiver, events] : _receiverEvents) {
        for (auto &[eventType, handler] : *events) handler->Recycle();
        events->clear();
        EventToActionsPool().Recycle(events);
    }
    _receiverEvents.clear();
}

} // namespace zemra
