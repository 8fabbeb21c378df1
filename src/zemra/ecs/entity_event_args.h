// The argument of entity events (an entity's own events, the singleton's, global sends). Taken
// from EntityEventHelper's per-class pools with Get<T>(), it goes back to its pool by itself after
// a send unless the sender clears AutoRecycle to keep it and send it again. An argument that was
// not made by a pool (one on the stack) is never given to one. Main thread only.
#pragma once

#include "zemra/runtime/event_args.h"

#include <string>

namespace zemra {

class Entity;

class EntityEventArgs : public EventArgs {
public:
    EntityEventArgs() = default;

    // The entity the event concerns, filled by the sender (not owned).
    zemra::Entity *Entity = nullptr;
    std::string Data;
    // Give the argument back to its pool after a send.
    bool AutoRecycle = true;

    // Called by the event container after a send: with AutoRecycle, clears Entity and gives the
    // argument back to its pool (EntityEventHelper::Recycle).
    void TryRecycle() override;
};

} // namespace zemra
