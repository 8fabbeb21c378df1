/*
 * Makes a bit-position enumeration single-pass: asking it to restart throws.
 */
#include "zemra/data/bit_field_helper.h"

#include "zemra/core/zemra_exception.h"

namespace zemra {

void BitFieldEnumerator::Reset() { throw ZemraException("BitField enumeration cannot be reset"); }

} // namespace zemra
