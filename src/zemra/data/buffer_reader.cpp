/*
 * Holds the reader's out-of-line parts: the two throwing paths, the decoding of ill-formed text,
 * and the byte-array and type-selected reads, which are built on the header's checked inline
 * reads.
 */
#include "zemra/data/buffer_reader.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"

#include <limits>

namespace zemra {

void BufferReader::ThrowTooLarge(size_t size) {
    throw ZemraException(format("BufferReader: a buffer of {0} bytes is too large (at most 2147483647)", size));
}

void BufferReader::ThrowOutOfRange(int32_t pos, int32_t size, int32_t length) {
    // Added in 64 bits because SetPos accepts any position: 2147483647 + 4 is reported as
    // 2147483651 instead of overflowing.
    int64_t end = static_cast<int64_t>(pos) + size;
    throw ZemraException(format("读取（pos + size = {0} + {1} = {2}）超出buffer({3})范围", pos, size, end, length));
}

std::string BufferReader::DecodeUtf8(std::string_view bytes) {
    if (Utf8::IsValid(bytes)) return std::string(bytes);
    return Utf8::Sanitize(bytes);
}

std::vector<uint8_t> BufferReader::ReadBytes() {
    // A count of 0 gives an empty vector and still moves the position by two.
    int32_t length = ReadUInt16();
    Validate(length);
    std::vector<uint8_t> bytes(_buffer + _pos, _buffer + _pos + length);
    _pos += length;
    return bytes;
}

uint32_t BufferReader::ReadUIntByType(ValueType valueType) {
    switch (valueType) {
    case ValueType::UByte:
        return ReadUByte();
    case ValueType::UInt16:
        return ReadUInt16();
    case ValueType::UInt32:
        return ReadUInt32();
    default:
        // Thrown before any byte is read, so the position stays put.
        throw ZemraException(format("ReadUIntByType不支持此类型（{0}）读取", ToString(valueType)));
    }
}

int32_t BufferReader::ReadIntByType(ValueType valueType) {
    switch (valueType) {
    case ValueType::SByte:
        return ReadSByte();
    case ValueType::Int16:
        return ReadInt16();
    case ValueType::Int32:
        return ReadInt32();
    default:
        throw ZemraException(format("ReadUIntByType不支持此类型（{0}）读取", ToString(valueType)));
    }
}

} // namespace zemra
