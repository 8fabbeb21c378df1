// One column description of a config table, read from the encoding: UByte type, a UByte element
// type only for Array1 and Array2, then the String name. A type byte that names no ValueType is
// kept as read (the item's Load decides what it means); truncation throws the reader's range error.
#pragma once

#include "zemra/data/buffer_reader.h"
#include "zemra/data/value_type.h"

#include <string>

namespace zemra {

class ConfigHeader {
public:
    explicit ConfigHeader(BufferReader &reader);

    ValueType Type = ValueType::Null;
    // Null unless Type is Array1 or Array2.
    ValueType ElemType = ValueType::Null;
    std::string Name;
};

} // namespace zemra
