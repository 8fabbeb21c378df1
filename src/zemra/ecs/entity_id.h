// The handle of an entity: its slot in one EntityManager's table and the slot's version when the
// id was handed out. An id resolves only while its slot keeps that version, so an id kept after
// its entity was destroyed never reaches the entity that reuses the slot. Plain value; hashable
// by Index.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zemra {

struct EntityId {
    int32_t Index = -1;
    int32_t Version = -1;

    static const EntityId Null;

    constexpr EntityId() = default;
    constexpr EntityId(int32_t index, int32_t version) : Index(index), Version(version) {}

    friend constexpr bool operator==(const EntityId &, const EntityId &) = default;
    int GetHashCode() const { return Index; }
    // "EntityId.Null", or "EntityId(2:1)".
    std::string ToString() const;
};

inline constexpr EntityId EntityId::Null{-1, -1};

} // namespace zemra

template <> struct std::hash<zemra::EntityId> {
    size_t operator()(const zemra::EntityId &id) const noexcept { return static_cast<size_t>(id.Index); }
};
