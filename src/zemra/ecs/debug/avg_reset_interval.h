// How many measured frames the debug component manager counts before its statistics start again,
// and the markers inspection tools read from fields. Plain values.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class AvgResetInterval : int32_t {
    Always = 1,
    VeryFast = 30,
    Fast = 60,
    Normal = 120,
    Slow = 300,
    Never = 2147483647,
};

std::string ToString(AvgResetInterval interval);

// Markers for inspection tools; the world itself reads none of them.
struct DrawAttribute {};
struct DontDrawAttribute {};

} // namespace zemra
