/*
 * Writes an id as text; -1:-1 reads as null, -1:0 as numbers.
 */
#include "zemra/ecs/entity_id.h"

#include "zemra/base/format.h"

namespace zemra {

std::string EntityId::ToString() const {
    if (Index == -1 && Version == -1) return "EntityId.Null";
    return format("EntityId({0}:{1})", Index, Version);
}

} // namespace zemra
