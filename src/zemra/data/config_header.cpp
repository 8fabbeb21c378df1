#include "zemra/data/config_header.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"

namespace zemra {
namespace {

ValueType ReadDefinedType(BufferReader &reader, const char *what) {
    int32_t offset = reader.Pos();
    ValueType type = reader.ReadType();
    if (!IsDefined(type))
        throw ZemraException(
            format("ConfigHeader: unknown {0} byte {1} at offset {2}", what, static_cast<int>(type), offset));
    return type;
}

} // namespace

ConfigHeader::ConfigHeader(BufferReader &reader) {
    Type = ReadDefinedType(reader, "value type");
    if (Type == ValueType::Array1 || Type == ValueType::Array2) ElemType = ReadDefinedType(reader, "element type");
    Name = reader.ReadString();
}

} // namespace zemra
