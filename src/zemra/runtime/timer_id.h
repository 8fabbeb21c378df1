// Identifies one timer of a Timer: the slot of its node and how many times that slot has been
// handed out. An id matches only the current version of its slot, so an id kept after its timer
// ended fails harmlessly even when the slot is reused. Compared by both fields; hashable.
#pragma once

#include <cstdint>
#include <functional>

namespace zemra {

struct TimerId {
    int32_t Index = -1;
    int32_t Version = 0;

    bool operator==(const TimerId &) const = default;
};

struct TimerIdHash {
    size_t operator()(const TimerId &id) const noexcept {
        return std::hash<uint64_t>{}((static_cast<uint64_t>(static_cast<uint32_t>(id.Version)) << 32) |
                                     static_cast<uint32_t>(id.Index));
    }
};

} // namespace zemra

template <> struct std::hash<zemra::TimerId> : zemra::TimerIdHash {};
