/*
 * Hands out header requests from one shared pool and wipes them on the way back, so an idle info
 * holds neither a name nor user data.
 */
#include "zemra/ui/base/window_header_info.h"

#include "zemra/base/reset_registry.h"
#include "zemra/runtime/pool.h"

namespace zemra {
namespace {

DefaultPool<WindowHeaderInfo> &InfoPool() {
    static DefaultPool<WindowHeaderInfo> pool;
    // Runs once, at the first InfoPool() call, so the reset is registered only after something has
    // used the pool.
    static const bool registered = ResetRegistry::Register("WindowHeaderInfo._pool", [] { pool.Clear(); });
    (void)registered;
    return pool;
}

} // namespace

std::shared_ptr<WindowHeaderInfo> WindowHeaderInfo::Create(std::string name, std::any userdata) {
    auto info = InfoPool().Allocate();
    info->Name = std::move(name);
    info->Userdata = std::move(userdata);
    return info;
}

void WindowHeaderInfo::Recycle() {
    Name.clear();
    Userdata.reset();
    if (auto self = weak_from_this().lock()) InfoPool().Recycle(std::move(self));
}

void WindowHeaderInfo::ClearPool() { InfoPool().Clear(); }

} // namespace zemra
