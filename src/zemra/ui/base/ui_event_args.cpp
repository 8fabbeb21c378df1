/*
 * Keeps one object pool per concrete argument class in a map keyed by runtime type: Get() creates
 * a pool on first use, and a recycled argument finds it again through its own type.
 */
#include "zemra/ui/base/ui_event_args.h"

#include "zemra/base/reset_registry.h"
#include "zemra/runtime/object_factory.h"

namespace zemra {

void UIEventArgs::TryRecycle() { UIEventHelper::Recycle(*this); }

UIEventHelper::UIEventPool::UIEventPool(Creator creator) {
    Factory = std::make_unique<CustomObjectFactory<UIEventArgs>>(creator);
}

std::unordered_map<std::type_index, std::unique_ptr<UIEventHelper::UIEventPool>> &UIEventHelper::EventPools() {
    static std::unordered_map<std::type_index, std::unique_ptr<UIEventPool>> pools;
    static const bool registered = ResetRegistry::Register("UIEventHelper._eventPools", [] { pools.clear(); });
    (void)registered;
    return pools;
}

UIEventHelper::UIEventPool &UIEventHelper::PoolOf(const std::type_info &type, Creator creator) {
    auto &pools = EventPools();
    auto found = pools.find(type);
    if (found != pools.end()) return *found->second;
    // The map owns the pool through a unique_ptr, so the reference returned here stays valid when
    // later inserts rehash the map.
    return *pools.emplace(type, std::make_unique<UIEventPool>(creator)).first->second;
}

void UIEventHelper::Recycle(UIEventArgs &eventArgs) {
    auto &pools = EventPools();
    // typeid sees the dynamic class, so an argument passed as its base still reaches the pool of
    // its own class.
    auto found = pools.find(typeid(eventArgs));
    if (found == pools.end()) return;
    auto self = std::static_pointer_cast<UIEventArgs>(eventArgs.weak_from_this().lock());
    if (self) found->second->Recycle(std::move(self));
}

void UIEventHelper::Clear() { EventPools().clear(); }

} // namespace zemra
