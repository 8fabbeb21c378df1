// Factories that pools use to make a new object when they have no idle one: over a callable
// (CustomObjectFactory, optionally taking one parameter) or the default constructor
// (DefaultObjectFactory). Objects are handed out as shared pointers; the caller owns what it gets.
#pragma once

#include <functional>
#include <memory>

namespace zemra {

// IObjectFactory<T> creates with Create(); IObjectFactory<T, P> with Create(param).
template <typename T, typename... P> class IObjectFactory {
    static_assert(sizeof...(P) <= 1, "a factory takes at most one parameter");

public:
    virtual ~IObjectFactory() = default;
    virtual std::shared_ptr<T> Create(P... param) = 0;
};

template <typename T, typename... P> class CustomObjectFactory final : public IObjectFactory<T, P...> {
public:
    using Creator = std::function<std::shared_ptr<T>(P...)>;

    explicit CustomObjectFactory(Creator creator) : _creator(std::move(creator)) {}
    std::shared_ptr<T> Create(P... param) override { return _creator(param...); }

private:
    Creator _creator;
};

template <typename T> class DefaultObjectFactory final : public IObjectFactory<T> {
public:
    std::shared_ptr<T> Create() override { return std::make_shared<T>(); }
};

} // namespace zemra
