// Puts a value back however a scope ends: the frame passes use it so that a hook that throws does
// not leave a manager marked as updating, a type as current, or a stepped world unpaused.
#pragma once

namespace zemra::detail {

template <typename T> class ResetOnExit {
public:
    ResetOnExit(T &target, T value) : _target(target), _value(value) {}
    ResetOnExit(const ResetOnExit &) = delete;
    ResetOnExit &operator=(const ResetOnExit &) = delete;
    ~ResetOnExit() { _target = _value; }

private:
    T &_target;
    T _value;
};

} // namespace zemra::detail
