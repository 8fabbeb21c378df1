// A growing byte buffer that writes typed values of the binary encoding (big-endian unless created
// little-endian), with a string table for index strings. The buffer doubles when a write does not
// fit; an empty one (capacity 0) starts at 16 bytes. Strings longer than 65535
// UTF-8 bytes and string tables past 65535 entries cannot be encoded and throw ZemraException.
// One thread at a time.
#pragma once

#include "zemra/data/value_type.h"
#include "zemra/platform/formats/utf8.h"
#include "zemra/platform/engine/math.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

class BufferWriter {
public:
    // Inline, like every write: a writer whose address never escapes keeps its fields in registers.
    explicit BufferWriter(int32_t capacity = 64, bool littleEndian = false) : _littleEndian(littleEndian) {
        if (capacity < 0) ThrowNegativeCapacity(capacity);
        _buffer.resize(static_cast<size_t>(capacity));
        _bufferLength = capacity;
    }

    int32_t Pos() const { return _pos; }
    // Takes effect only for 0 <= pos < capacity; other values are ignored.
    void SetPos(int32_t pos) {
        if (pos >= 0 && pos < _bufferLength) _pos = pos;
    }
    int32_t Capacity() const { return _bufferLength; }
    bool LittleEndian() const { return _littleEndian; }

    void WriteBool(bool value) { Fixed<uint8_t>(value ? 1 : 0); }
    void WriteUByte(uint8_t value) { Fixed<uint8_t>(value); }
    void WriteSByte(int8_t value) { Fixed<uint8_t>(static_cast<uint8_t>(value)); }
    void WriteSValue(int8_t value) { WriteSByte(value); }
    void WriteChar(char16_t value) { Fixed<uint16_t>(value); }
    void WriteInt16(int16_t value) { Fixed<uint16_t>(static_cast<uint16_t>(value)); }
    void WriteUInt16(uint16_t value) { Fixed<uint16_t>(value); }
    void WriteInt32(int32_t value) { Fixed<uint32_t>(static_cast<uint32_t>(value)); }
    void WriteUInt32(uint32_t value) { Fixed<uint32_t>(value); }
    void WriteInt64(int64_t value) { Fixed<uint64_t>(static_cast<uint64_t>(value)); }
    void WriteUInt64(uint64_t value) { Fixed<uint64_t>(value); }
    void WriteFloat(float value) {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Fixed<uint32_t>(bits);
    }
    void WriteDouble(double value) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Fixed<uint64_t>(bits);
    }
    void WriteValueType(ValueType value) { Fixed<uint8_t>(static_cast<uint8_t>(value)); }

    // UInt16 UTF-8 byte count, then the bytes; ill-formed UTF-8 is written with U+FFFD in its place.
    void WriteString(std::string_view value) {
        // ASCII that fits the length needs no further check; the rest takes the checked path.
        if (value.size() > kMaxStringBytes || !Utf8::IsAscii(value)) return WriteCheckedString(value);
        PutString(value);
    }
    void WriteVec2(Vec2 value);
    void WriteVec3(Vec3 value);
    // Channels clamped to 0..1 (NaN as 0), times 255, rounded half to even, packed
    // r + g<<8 + b<<16 + a<<24 and written as an Int32.
    void WriteColor(Color value);
    void WriteColor32(Color32 value);

    // With an Int32 length prefix when `writeLength`.
    void WriteBytes(std::span<const uint8_t> bytes, bool writeLength = true);
    void Append(std::span<const uint8_t> bytes) { WriteBytes(bytes, false); }
    // Inserts the raw bytes in front of everything written so far.
    void PreAppend(std::span<const uint8_t> bytes);

    void WriteValue(std::span<const uint8_t> v) { WriteBytes(v, true); }
    void WriteValue(const std::vector<uint8_t> &v) { WriteBytes(v, true); }
    void WriteValue(bool v) { WriteBool(v); }
    void WriteValue(uint8_t v) { WriteUByte(v); }
    void WriteValue(int8_t v) { WriteSByte(v); }
    void WriteValue(char16_t v) { WriteChar(v); }
    void WriteValue(int16_t v) { WriteInt16(v); }
    void WriteValue(uint16_t v) { WriteUInt16(v); }
    void WriteValue(int32_t v) { WriteInt32(v); }
    void WriteValue(uint32_t v) { WriteUInt32(v); }
    void WriteValue(int64_t v) { WriteInt64(v); }
    void WriteValue(uint64_t v) { WriteUInt64(v); }
    void WriteValue(float v) { WriteFloat(v); }
    void WriteValue(double v) { WriteDouble(v); }
    void WriteValue(Vec2 v) { WriteVec2(v); }
    void WriteValue(Vec3 v) { WriteVec3(v); }
    void WriteValue(Color v) { WriteColor(v); }
    void WriteValue(Color32 v) { WriteColor32(v); }
    void WriteValue(std::string_view v) { WriteString(v); }
    void WriteValue(const std::string &v) { WriteString(v); }
    // Without this a literal would pick the bool overload.
    void WriteValue(const char *v) { WriteString(v); }

    // The live table.
    std::vector<std::string> &GetStrings() { return _strings; }
    // Replaces the table with a copy; an empty list leaves the table as it is.
    void SetStrings(const std::vector<std::string> &strings);
    // Index of the first equal string, appending it when absent.
    uint16_t AddString(const std::string &str);
    void ClearStrings() { _strings.clear(); }
    void WriteIndexString(const std::string &value) { WriteUInt16(AddString(value)); }
    // UByte 0 for an empty table, else UByte 1, UInt16 count and each string.
    BufferWriter &WriteStringList();

    // A copy of the bytes from 0 to the position.
    std::vector<uint8_t> GetBytes() const { return {_buffer.begin(), _buffer.begin() + _pos}; }
    // The same bytes without copying; valid until the next write.
    std::span<const uint8_t> Bytes() const { return {_buffer.data(), static_cast<size_t>(_pos)}; }

private:
    void Reserve(int64_t byteCount) {
        if (_pos + byteCount > _bufferLength) Grow(_pos + byteCount);
    }
    void Grow(int64_t needed);
    void WriteCheckedString(std::string_view value);
    // Valid UTF-8 of at most kMaxStringBytes.
    void PutString(std::string_view value) {
        auto length = static_cast<uint16_t>(value.size());
        Reserve(2 + static_cast<int64_t>(length));
        Fixed<uint16_t>(length);
        std::memcpy(_buffer.data() + _pos, value.data(), length);
        _pos += length;
    }
    [[noreturn]] static void ThrowNegativeCapacity(int32_t capacity);

    static constexpr size_t kMaxStringBytes = 65535;

    template <typename U> void Fixed(U raw) {
        Reserve(sizeof(U));
        if (!_littleEndian) raw = ToBigEndian(raw);
        std::memcpy(_buffer.data() + _pos, &raw, sizeof(U));
        _pos += sizeof(U);
    }
    static uint8_t ToBigEndian(uint8_t v) { return v; }
    static uint16_t ToBigEndian(uint16_t v) { return __builtin_bswap16(v); }
    static uint32_t ToBigEndian(uint32_t v) { return __builtin_bswap32(v); }
    static uint64_t ToBigEndian(uint64_t v) { return __builtin_bswap64(v); }

    bool _littleEndian;
    std::vector<uint8_t> _buffer; // size() is the capacity
    int32_t _bufferLength;
    int32_t _pos = 0;
    std::vector<std::string> _strings;
};

} // namespace zemra
