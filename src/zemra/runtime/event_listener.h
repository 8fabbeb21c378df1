// One registration of an EventContainer<T>, handed to the caller as a handle; and the pool that
// listeners of one argument type share. A handle is valid until it is removed: after a removal
// during a dispatch the listener goes back to the pool when the dispatch ends and may be handed out
// again, so holders drop their handle once they remove it. Main thread only.
#pragma once

#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/runtime/pool.h"

#include <functional>
#include <memory>
#include <string>

namespace zemra {

template <typename T> class EventContainer;
template <typename T> class EventListenerPool;

// Takes the event's arguments, which may be null.
template <typename T> using EventListenerCallback = std::function<void(T *)>;

template <typename T> class EventListener {
public:
    int EventType() const { return _eventType; }
    const EventListenerCallback<T> &Callback() const { return _callback; }
    // Position in its type's list; -1 when in none.
    int EventIndex() const { return _eventIndex; }
    // Idle in the listener pool.
    bool Recycled() const { return _recycled; }
    // Removed, immediately or pending the end of a dispatch.
    bool Removed() const { return _removed; }

    void Recycle() {
        _callback = nullptr;
        _recycled = true;
        _eventIndex = -1;
    }

    // "Handler(index: 2): name", the name being the callable's type.
    std::string ToString() const {
        std::string name = _callback ? SimpleNameOf(_callback.target_type()) : std::string();
        return format("Handler(index: {0}): {1}", _eventIndex, name);
    }

private:
    friend class EventContainer<T>;
    friend class EventListenerPool<T>;

    int _eventType = 0;
    EventListenerCallback<T> _callback;
    int _eventIndex = -1;
    bool _recycled = false;
    bool _removed = false;
};

template <typename T> class EventListenerPool : public DefaultPool<EventListener<T>> {
public:
    std::shared_ptr<EventListener<T>> Allocate() override {
        auto listener = DefaultPool<EventListener<T>>::Allocate();
        listener->_recycled = false;
        listener->_removed = false;
        return listener;
    }

    // False, and nothing done, for a listener already in the pool.
    bool Recycle(std::shared_ptr<EventListener<T>> listener) override {
        if (!listener || listener->_recycled) return false;
        listener->Recycle();
        return DefaultPool<EventListener<T>>::Recycle(std::move(listener));
    }
};

} // namespace zemra
