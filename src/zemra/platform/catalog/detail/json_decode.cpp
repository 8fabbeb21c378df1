/*
 * Throws a decode reason as std::runtime_error, which DecodeJson's std::exception handler catches.
 */
#include "zemra/platform/catalog/detail/json_decode.h"

#include <stdexcept>

namespace zemra::detail {

void ThrowDecode(const std::string &why) { throw std::runtime_error(why); }

} // namespace zemra::detail
