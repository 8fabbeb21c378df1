/*
 * Names a value from a table in enum order; the bound 6 must grow with the table.
 */
#include "zemra/net/net_error_type.h"

namespace zemra {

std::string ToString(NetErrorType type) {
    static const char *const names[] = {"None", "Retry", "Next", "NextNoError", "DoNothing", "Stop"};
    auto value = static_cast<int32_t>(type);
    return value >= 0 && value < 6 ? names[value] : std::to_string(value);
}

} // namespace zemra
