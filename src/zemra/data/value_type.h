// The one-byte kinds of value the binary encoding knows. Written by BufferWriter::WriteValueType,
// read by BufferReader::ReadType, used in config table column headers and to pick the width of
// BufferReader::ReadUIntByType / ReadIntByType. The byte values are part of the file format.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

enum class ValueType : uint8_t {
    Null = 0,
    Bool = 1,
    SByte = 2,
    UByte = 3,
    Int16 = 4,
    UInt16 = 5,
    Int32 = 6,
    UInt32 = 7,
    Float = 8,
    Double = 9,
    String = 10,
    Array1 = 11,
    Array2 = 12,
    Vec2 = 13,
    Color = 14,
    Size = 15,
};

// The member name, or the decimal byte value for a byte that names no member.
std::string ToString(ValueType type);
// True for the bytes 0 to 15.
bool IsDefined(ValueType type);

} // namespace zemra
