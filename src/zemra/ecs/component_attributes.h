// Markers the game's tools read from component classes (grouping in editors, the class a class
// maps to, fields left out of serialization or generation). The entity-component world itself
// reads none of them; a class exposes them as static members by convention:
//   struct MoveComponent : BaseComponent { static inline const GroupAttribute Group{"Gameplay/Move"}; };
#pragma once

#include <string>
#include <typeindex>
#include <vector>

namespace zemra {

struct GroupAttribute {
    explicit GroupAttribute(std::string name);
    std::string Name;
    // Name split at "/".
    std::vector<std::string> Groups;
};

struct MapComponentTypeAttribute {
    explicit MapComponentTypeAttribute(std::type_index mapComponentType) : ComponentType(mapComponentType) {}
    std::type_index ComponentType;
};

struct DontSerializeAttribute {};
struct DontGenerateAttribute {};

} // namespace zemra
