// A per-object table of int-typed events whose listeners get one T (an EventArgs) and come back as
// handles (EventListener<T>) removed in constant time (the last listener swaps in). Changes made
// during a dispatch wait for the outermost one to end; sending a type inside its own dispatch
// throws. A throwing listener propagates; the dispatch still ends cleanly, without offering the
// arguments back. Pools are shared per T. Main thread only; a container must outlive its own
// dispatch. Rules in docs/events.md.
#pragma once

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/detail/dense_index.h"
#include "zemra/runtime/event_args.h"
#include "zemra/runtime/event_listener.h"
#include "zemra/runtime/pool.h"

#include <algorithm>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zemra {

template <typename T> class EventContainer {
    static_assert(std::is_base_of_v<EventArgs, T>, "event containers carry EventArgs");

public:
    using Listener = EventListener<T>;
    using ListenerList = std::vector<std::shared_ptr<Listener>>;
    using ListenerMap = std::unordered_map<int, std::shared_ptr<ListenerList>>;

    EventContainer() = default;
    EventContainer(const EventContainer &) = delete;
    EventContainer &operator=(const EventContainer &) = delete;

    const ListenerMap &EventListeners() const { return _eventListeners; }

    std::shared_ptr<Listener> AddListener(int eventType, EventListenerCallback<T> callback) {
        auto listener = ListenerPool().Allocate();
        listener->_eventType = eventType;
        listener->_callback = std::move(callback);
        if (_inDispatch > 0)
            PendingList(_toAddEventListeners).push_back(listener);
        else
            Insert(listener);
        return listener;
    }

    // Throws "{handle}已经被回收" for a listener removed before or idle in the pool; a listener of
    // another container is ignored.
    void RemoveListener(const std::shared_ptr<Listener> &eventListener) {
        if (!eventListener) return;
        if (eventListener->_removed || eventListener->_recycled)
            throw ZemraException(format("{0}已经被回收", eventListener->ToString()));
        if (!IsListed(*eventListener) && !IsPendingAdd(eventListener)) return;
        eventListener->_removed = true;
        if (_inDispatch > 0)
            PendingList(_toRemoveEventListeners).push_back(eventListener);
        else
            Unlist(*eventListener);
    }

    void RemoveAllListeners() {
        if (_inDispatch > 0) {
            _removeAllEventListeners = true;
            return;
        }
        _removeAllEventListeners = false;
        for (auto &[eventType, list] : _eventListeners) {
            for (auto &listener : *list) ListenerPool().Recycle(listener);
            list->clear();
            ListPool().Recycle(std::move(list));
        }
        _eventListeners.clear();
        _denseLists.Clear();
        for (auto *pending : {&_toAddEventListeners, &_toRemoveEventListeners}) {
            if (!*pending) continue;
            for (auto &listener : **pending) ListenerPool().Recycle(listener);
            (*pending)->clear();
        }
    }

    void SendEvent(int eventType, T *eventArgs = nullptr) {
        if (_inDispatch > 0 && eventType == _currentSendEventType)
            throw ZemraException(format("不能在事件（{0}）发送过程中，再次发送此事件（{1}）", eventType, eventType));
        _currentSendEventType = eventType;
        ++_inDispatch;
        try {
            // Nothing changes the list during the walk: every change waits for the end.
            if (const auto *list = FindList(eventType))
                for (const auto &listener : *list)
                    if (!listener->_removed) listener->_callback(eventArgs);
        } catch (...) {
            _currentSendEventType = -1;
            EndDispatch();
            throw;
        }
        _currentSendEventType = -1;
        if (eventArgs) {
            try {
                eventArgs->TryRecycle();
            } catch (...) {
                EndDispatch();
                throw;
            }
        }
        EndDispatch();
    }

private:
    static EventListenerPool<T> &ListenerPool() {
        static EventListenerPool<T> pool;
        static const bool registered =
            ResetRegistry::Register("EventContainer._eventListenerPool " + FullTypeName<T>(), [] { pool.Clear(); });
        (void)registered;
        return pool;
    }

    static DefaultPool<ListenerList> &ListPool() {
        static DefaultPool<ListenerList> pool;
        static const bool registered =
            ResetRegistry::Register("EventContainer._eventListenerListPool " + FullTypeName<T>(), [] { pool.Clear(); });
        (void)registered;
        return pool;
    }

    static ListenerList &PendingList(std::shared_ptr<ListenerList> &list) {
        if (!list) list = ListPool().Allocate();
        return *list;
    }

    void Insert(const std::shared_ptr<Listener> &listener) {
        listener->_removed = false;
        auto &list = _eventListeners[listener->_eventType];
        if (!list) {
            list = ListPool().Allocate();
            _denseLists.Set(listener->_eventType, list.get());
        }
        list->push_back(listener);
        listener->_eventIndex = static_cast<int>(list->size()) - 1;
    }

    ListenerList *FindList(int eventType) const {
        if (_denseLists.Covers(eventType)) return _denseLists.Find(eventType);
        auto it = _eventListeners.find(eventType);
        return it == _eventListeners.end() ? nullptr : it->second.get();
    }

    bool IsListed(const Listener &listener) const {
        const auto *list = FindList(listener._eventType);
        int index = listener._eventIndex;
        return list && index >= 0 && index < static_cast<int>(list->size()) && (*list)[index].get() == &listener;
    }

    bool IsPendingAdd(const std::shared_ptr<Listener> &listener) const {
        return _toAddEventListeners && std::find(_toAddEventListeners->begin(), _toAddEventListeners->end(),
                                                 listener) != _toAddEventListeners->end();
    }

    // Swaps the last listener of the type into the removed one's slot. The removed listener keeps its
    // index (its text names it) until it goes back to the pool.
    void Unlist(Listener &listener) {
        if (!IsListed(listener)) return;
        auto &list = *FindList(listener._eventType);
        auto &slot = list[listener._eventIndex];
        if (slot != list.back()) {
            slot = list.back();
            slot->_eventIndex = listener._eventIndex;
        }
        list.pop_back();
    }

    // Inline for the common end of a dispatch, with nothing deferred.
    void EndDispatch() {
        if (--_inDispatch > 0) return;
        if (_removeAllEventListeners || HasItems(_toAddEventListeners) || HasItems(_toRemoveEventListeners))
            ApplyDeferred();
    }
    static bool HasItems(const std::shared_ptr<ListenerList> &list) { return list && !list->empty(); }

    [[gnu::noinline]] void ApplyDeferred() {
        if (_removeAllEventListeners) {
            RemoveAllListeners();
            return;
        }
        if (_toAddEventListeners) {
            for (auto &listener : *_toAddEventListeners)
                if (!listener->_removed) Insert(listener);
            _toAddEventListeners->clear();
        }
        if (_toRemoveEventListeners) {
            for (auto &listener : *_toRemoveEventListeners) {
                Unlist(*listener);
                ListenerPool().Recycle(listener);
            }
            _toRemoveEventListeners->clear();
        }
    }

    ListenerMap _eventListeners;
    detail::DenseIndex<ListenerList> _denseLists;
    int _currentSendEventType = -1;
    int _inDispatch = 0;
    bool _removeAllEventListeners = false;
    std::shared_ptr<ListenerList> _toAddEventListeners;
    std::shared_ptr<ListenerList> _toRemoveEventListeners;
};

} // namespace zemra
