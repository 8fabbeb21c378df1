// A callable that can later be found again by equality, for collections that remove a callback
// by value. Two delegates are equal when they were made from the same object and member function,
// or the same free function; a delegate made from any other callable equals only its own copies.
// Calling an empty delegate throws std::bad_function_call.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>
#include <typeinfo>

namespace zemra {

template <typename Sig> class Delegate;

template <typename R, typename... Args> class Delegate<R(Args...)> {
public:
    Delegate() = default;

    // A free function: equal to every delegate of the same function.
    Delegate(R (*fn)(Args...)) : _call(fn), _kind(fn ? Kind::Free : Kind::Empty), _type(typeid(fn)) { StoreBytes(fn); }

    // A member function on an object: equal to every delegate of the same object and member.
    template <typename C, typename M> static Delegate Bind(C *target, M C::*member) {
        Delegate d;
        d._call = [target, member](Args... args) -> R { return (target->*member)(std::forward<Args>(args)...); };
        d._kind = Kind::Member;
        d._target = target;
        d._type = typeid(member);
        d.StoreBytes(member);
        return d;
    }

    // Any other callable: equal only to copies of this delegate.
    template <typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                                      !std::is_convertible_v<F, R (*)(Args...)> &&
                                                      std::is_invocable_r_v<R, F &, Args...>>>
    Delegate(F &&callable) : _call(std::forward<F>(callable)), _kind(Kind::Unique), _type(typeid(void)) {
        _id = NextId();
    }

    R operator()(Args... args) const { return _call(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(_call); }

    bool operator==(const Delegate &other) const {
        if (_kind != other._kind) return false;
        switch (_kind) {
        case Kind::Empty:
            return true;
        case Kind::Unique:
            return _id == other._id;
        case Kind::Free:
        case Kind::Member:
            return _target == other._target && _type == other._type && _size == other._size &&
                   std::memcmp(_bytes, other._bytes, _size) == 0;
        }
        return false;
    }
    bool operator!=(const Delegate &other) const { return !(*this == other); }

    // The object a member delegate was bound to, or null.
    const void *Target() const { return _target; }

private:
    enum class Kind : uint8_t { Empty, Free, Member, Unique };

    template <typename P> void StoreBytes(const P &pointer) {
        static_assert(sizeof(P) <= sizeof(_bytes), "pointer too large for Delegate");
        _size = sizeof(P);
        std::memcpy(_bytes, &pointer, sizeof(P));
    }

    static uint64_t NextId() {
        static std::atomic<uint64_t> next{1};
        return next++;
    }

    std::function<R(Args...)> _call;
    Kind _kind = Kind::Empty;
    const void *_target = nullptr;
    std::type_index _type = typeid(void);
    unsigned char _bytes[2 * sizeof(void *) + sizeof(std::ptrdiff_t)] = {};
    size_t _size = 0;
    uint64_t _id = 0;
};

// Shorthand for Delegate<Sig>::Bind(target, member).
template <typename Sig, typename C, typename M> Delegate<Sig> MakeDelegate(C *target, M C::*member) {
    return Delegate<Sig>::Bind(target, member);
}

} // namespace zemra
