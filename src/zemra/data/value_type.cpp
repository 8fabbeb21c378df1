/*
 * Turns value kind bytes into readable names, falling back to the number for bytes outside the
 * enum, so that a bad byte read from data can still be printed.
 */
#include "zemra/data/value_type.h"

namespace zemra {

std::string ToString(ValueType type) {
    // Indexed by the enum's byte value, so the order must match ValueType; byte 6 gives "Int32"
    // and byte 16 gives "16".
    static const char *const names[] = {"Null",  "Bool",   "SByte",  "UByte",  "Int16",  "UInt16", "Int32", "UInt32",
                                        "Float", "Double", "String", "Array1", "Array2", "Vec2",   "Color", "Size"};
    auto index = static_cast<uint8_t>(type);
    return IsDefined(type) ? names[index] : std::to_string(index);
}

bool IsDefined(ValueType type) { return static_cast<uint8_t>(type) <= static_cast<uint8_t>(ValueType::Size); }

} // namespace zemra
