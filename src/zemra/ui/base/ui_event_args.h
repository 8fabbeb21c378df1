// The base of the UI's event arguments and the pools they come from: UIEventHelper keeps one pool
// per argument class, so sending a window event allocates nothing once the pools are warm, and an
// argument gives itself back to its pool after each dispatch (TryRecycle). Recycling an argument
// twice throws ZemraException "对象（Name）已经被回收了". Main thread only; the test reset forgets
// every pool.
#pragma once

#include "zemra/runtime/event_args.h"
#include "zemra/runtime/pool_base.h"

#include <memory>
#include <type_traits>
#include <typeindex>
#include <unordered_map>

namespace zemra {

class UIEventArgs : public EventArgs {
public:
    // Gives the argument back to the pool of its class.
    void TryRecycle() override;

protected:
    UIEventArgs() = default;
};

class UIEventHelper {
public:
    // An argument from the pool of T, made with T's default constructor when the pool is empty.
    template <typename T> static std::shared_ptr<T> Get() {
        static_assert(std::is_base_of_v<UIEventArgs, T>, "UIEventHelper pools UIEventArgs subclasses");
        auto &pool = PoolOf(typeid(T), [] { return std::static_pointer_cast<UIEventArgs>(std::make_shared<T>()); });
        return std::static_pointer_cast<T>(pool.Allocate());
    }
    // Into the pool of the argument's exact class; nothing when that class has no pool or the
    // argument is not held by a shared pointer.
    static void Recycle(UIEventArgs &eventArgs);
    static void Clear();

private:
    using Creator = std::shared_ptr<UIEventArgs> (*)();
    class UIEventPool final : public PoolBase<UIEventArgs> {
    public:
        explicit UIEventPool(Creator creator);
    };
    static UIEventPool &PoolOf(const std::type_info &type, Creator creator);
    static std::unordered_map<std::type_index, std::unique_ptr<UIEventPool>> &EventPools();
};

} // namespace zemra
