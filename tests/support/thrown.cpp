/*
 * Turns a ZemraException into its message text, copied before the exception object goes away.
 */
#include "support/thrown.h"

#include "zemra/core/zemra_exception.h"

namespace zemra::test {

std::string ThrownMessage(const std::function<void()> &action) {
    try {
        action();
    } catch (const ZemraException &e) {
        return e.what();
    }
    return "(nothing thrown)";
}

} // namespace zemra::test
