// What a debug entity manager shows an inspector, as text for a console or a log, and as JSON
// lines for tools: one line for the world (name, paused, last pass, entity and pool counts,
// template pools, tag and global-event indexes), then one line per type of the update order, in
// order (name, list size, active, last/min/max/average milliseconds, frames counted). Read-only.
#pragma once

#include "zemra/ecs/debug/debug_entity_manager.h"

#include <string>

namespace zemra {

class DebugView {
public:
    static std::string Text(const DebugEntityManager &manager);
    static std::string JsonLines(const DebugEntityManager &manager);
};

} // namespace zemra
