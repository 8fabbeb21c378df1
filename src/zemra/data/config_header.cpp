/*
 * Decodes one column header straight from the reader; statement order follows the encoding's field
 * order.
 */
#include "zemra/data/config_header.h"

namespace zemra {

ConfigHeader::ConfigHeader(BufferReader &reader) {
    Type = reader.ReadType();
    if (Type == ValueType::Array1 || Type == ValueType::Array2) ElemType = reader.ReadType();
    Name = reader.ReadString();
}

} // namespace zemra
