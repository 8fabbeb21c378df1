// WeakHandle<T>: a reference to a behaviour or scene object that knows when it died. Get() returns
// the pointer while the target is alive and null from the moment it is destroyed (Destroy marks it
// dead at once, before the end-of-frame teardown). Code that keeps a behaviour or object across
// calls or frames holds one of these, never a bare pointer. Copyable; main thread only.
#pragma once

#include <memory>

namespace zemra {

template <typename T> class WeakHandle {
public:
    WeakHandle() = default;
    // Accepts any pointer to a behaviour or scene object (or a class derived from one); null gives an empty handle.
    WeakHandle(T *target) : _target(target), _life(target ? target->LifeToken() : nullptr) {}

    T *Get() const { return _life && *_life ? _target : nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    explicit operator bool() const { return IsAlive(); }
    T *operator->() const { return Get(); }
    void Reset() { *this = WeakHandle(); }

    // Same target (dead handles of the same target stay equal).
    friend bool operator==(const WeakHandle &a, const WeakHandle &b) { return a._target == b._target; }

private:
    T *_target = nullptr;
    std::shared_ptr<const bool> _life;
};

} // namespace zemra
