// Generic pools: a stack of idle objects (last in, first out) plus a factory for new ones.
// Pool<T> (and Pool<T, P>, whose factory takes a parameter) pushes and pops only; DefaultPool<T>
// makes new objects with the default constructor; SimplePool<T> runs a reset callable on the way in
// and refuses (returns false) an object it already holds. Only SimplePool<T> detects a second
// recycle: with the others the caller must not recycle an object twice. A null object is refused.
// Objects in use are not tracked; Clear() drops the idle ones. Not thread-safe: main thread only.
#pragma once

#include "zemra/base/type_name.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/runtime/detail/idle_stack.h"
#include "zemra/runtime/object_factory.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace zemra {

// IPool<T>: Allocate(); IPool<T, P>: Allocate(param).
template <typename T, typename... P> class IPool {
    static_assert(sizeof...(P) <= 1, "a pool takes at most one allocation parameter");

public:
    virtual ~IPool() = default;
    // True when the pool took the object.
    virtual bool Recycle(std::shared_ptr<T> obj) = 0;
    virtual std::shared_ptr<T> Allocate(P... param) = 0;
    virtual void Clear() = 0;
};

template <typename T, typename... P> class Pool : public IPool<T, P...> {
public:
    // Number of idle objects.
    int Count() const { return static_cast<int>(Stack.size()); }

    bool Recycle(std::shared_ptr<T> obj) override {
        if (!obj) return false;
        Stack.push_back(std::move(obj));
        return true;
    }

    // Pops an idle object (a parameter is then ignored), or creates one when none is idle.
    std::shared_ptr<T> Allocate(P... param) override {
        if (!Stack.empty()) return Pop();
        return Create(param...);
    }

    void Clear() override { Stack.clear(); }

protected:
    Pool() = default;

    std::shared_ptr<T> Pop() { return Stack.PopBack(); }

    // Out of line: creating is the slow path, and g++ otherwise guesses a wrong factory class
    // while inlining and reports a false out-of-bounds access.
    [[gnu::noinline]] std::shared_ptr<T> Create(P... param) {
        if (!Factory) throw ZemraException(TypeName(*this) + " has no object factory");
        return Factory->Create(param...);
    }

    detail::IdleStack<T> Stack;
    std::unique_ptr<IObjectFactory<T, P...>> Factory;
};

template <typename T> class DefaultPool : public Pool<T> {
public:
    DefaultPool() { this->Factory = std::make_unique<DefaultObjectFactory<T>>(); }
};

template <typename T, typename... P> class SimplePool;

template <typename T> class SimplePool<T> : public Pool<T> {
public:
    using Creator = std::function<std::shared_ptr<T>()>;
    using Resetor = std::function<void(T &)>;

    // Fills the pool with `capacity` new objects up front.
    SimplePool(Creator creator, Resetor resetor, int capacity = 0) : _resetor(std::move(resetor)) {
        this->Factory = std::make_unique<CustomObjectFactory<T>>(std::move(creator));
        for (int i = 0; i < capacity; ++i) this->Stack.push_back(this->Create());
    }

    // Refuses an object the pool already holds (a linear search of the idle objects).
    bool Recycle(std::shared_ptr<T> obj) override {
        if (!obj || std::find(this->Stack.begin(), this->Stack.end(), obj) != this->Stack.end()) return false;
        if (_resetor) _resetor(*obj);
        this->Stack.push_back(std::move(obj));
        return true;
    }

private:
    Resetor _resetor;
};

template <typename T, typename P> class SimplePool<T, P> : public Pool<T, P> {
public:
    using Creator = std::function<std::shared_ptr<T>(P)>;
    using Resetor = std::function<void(T &)>;

    SimplePool(Creator creator, Resetor resetor) : _resetor(std::move(resetor)) {
        this->Factory = std::make_unique<CustomObjectFactory<T, P>>(std::move(creator));
    }

    bool Recycle(std::shared_ptr<T> obj) override {
        if (!obj) return false;
        if (_resetor) _resetor(*obj);
        this->Stack.push_back(std::move(obj));
        return true;
    }

private:
    Resetor _resetor;
};

} // namespace zemra
