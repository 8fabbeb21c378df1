// The player's answer to a download the catalog stage asks about, as its user-operation object
// reports it: still waiting, declined, or agreed. Plain value type.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class UserStatus : int32_t { Wait = 0, Canceled = 1, Success = 2 };
std::string ToString(UserStatus status);

} // namespace zemra
