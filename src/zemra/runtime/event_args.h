// The argument of an event: poolable, and offered back after each dispatch through TryRecycle(),
// which does nothing here; subclasses that come from a pool override it to clear their references
// and give themselves back (shared_from_this() gives the pointer to recycle). Five ready-made
// arguments carry one value each and are not pooled. Senders pass a pointer that stays theirs
// unless TryRecycle() hands the object back to its pool. Main thread only.
#pragma once

#include "zemra/runtime/i_poolable.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace zemra {

class EventArgs : public IPoolable, public std::enable_shared_from_this<EventArgs> {
public:
    ~EventArgs() override = default;

    bool Recycled() const final { return _recycled; }
    void SetRecycled(bool recycled) final { _recycled = recycled; }
    void Recycle() override {}
    void Reuse() override {}
    // Called by the dispatcher once the listeners have run.
    virtual void TryRecycle() {}

protected:
    EventArgs() = default;
    EventArgs(const EventArgs &) = default;
    EventArgs &operator=(const EventArgs &) = default;

private:
    bool _recycled = false;
};

namespace detail {

template <typename V> class ValueEventArgs : public EventArgs {
public:
    ValueEventArgs() = default;
    explicit ValueEventArgs(V value) : _value(std::move(value)) {}

    const V &Value() const { return _value; }
    void SetValue(V value) { _value = std::move(value); }

private:
    V _value{};
};

} // namespace detail

class BoolEventArgs : public detail::ValueEventArgs<bool> {
    using ValueEventArgs::ValueEventArgs;
};
class StringEventArgs : public detail::ValueEventArgs<std::string> {
    using ValueEventArgs::ValueEventArgs;
};
class IntEventArgs : public detail::ValueEventArgs<int32_t> {
    using ValueEventArgs::ValueEventArgs;
};
class FloatEventArgs : public detail::ValueEventArgs<float> {
    using ValueEventArgs::ValueEventArgs;
};
class ObjectEventArgs : public detail::ValueEventArgs<std::any> {
    using ValueEventArgs::ValueEventArgs;
};

} // namespace zemra
