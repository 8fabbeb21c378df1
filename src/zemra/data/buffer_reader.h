// A cursor that reads typed values of the binary encoding (big-endian unless created
// little-endian) from a byte array it does not own or copy: the caller keeps the bytes alive while
// the reader uses them. Every read is range-checked first and throws ZemraException
// "读取（pos + size = ...）超出buffer(...)范围" without moving; a read that passes advances past the
// value. Strings are UTF-8, ill-formed bytes decoded as U+FFFD. One thread at a time.
#pragma once

#include "zemra/data/value_type.h"
#include "zemra/platform/formats/utf8.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zemra {

// The element types of ReadArray1 and ReadArray2 (every ReadValue type except a byte array).
template <typename T>
concept BufferArrayElement =
    std::is_same_v<T, bool> || std::is_same_v<T, uint8_t> || std::is_same_v<T, int8_t> || std::is_same_v<T, char16_t> ||
    std::is_same_v<T, int16_t> || std::is_same_v<T, uint16_t> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, uint32_t> || std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t> ||
    std::is_same_v<T, float> || std::is_same_v<T, double> || std::is_same_v<T, std::string>;

class BufferReader {
public:
    explicit BufferReader(std::span<const uint8_t> buffer = {}, bool littleEndian = false) {
        SetBuffer(buffer, littleEndian);
    }
    BufferReader(std::string_view buffer, bool littleEndian = false) { SetBuffer(buffer, littleEndian); }
    // The reader would outlive a temporary array.
    BufferReader(std::vector<uint8_t> &&, bool = false) = delete;

    // Position 0 over the new bytes. A buffer of 2 GiB or more throws (positions are 32-bit).
    // Inline, like every read: a reader whose address never escapes keeps its fields in registers.
    void SetBuffer(std::span<const uint8_t> buffer, bool littleEndian = false) {
        if (buffer.size() > static_cast<size_t>(INT32_MAX)) ThrowTooLarge(buffer.size());
        _buffer = buffer.data();
        _bufferLength = static_cast<int32_t>(buffer.size());
        _pos = 0;
        _littleEndian = littleEndian;
    }
    void SetBuffer(std::string_view buffer, bool littleEndian = false) {
        SetBuffer(std::span(reinterpret_cast<const uint8_t *>(buffer.data()), buffer.size()), littleEndian);
    }
    void SetBuffer(std::vector<uint8_t> &&, bool = false) = delete;

    void Reset() { _pos = 0; }
    int32_t Pos() const { return _pos; }
    // Not checked here; the next read checks it.
    void SetPos(int32_t pos) { _pos = pos; }
    int32_t Length() const { return _bufferLength; }
    bool LittleEndian() const { return _littleEndian; }

    // Negative when the position was set past the end; 64-bit inside so no position overflows it.
    int32_t GetRemainByteSize() const {
        int64_t remain = int64_t{_bufferLength} - _pos;
        return remain > INT32_MAX ? INT32_MAX : static_cast<int32_t>(remain);
    }
    void Skip(int32_t byteCount) {
        Validate(byteCount);
        _pos += byteCount;
    }
    // True when at most one byte is left (the encoding's long-standing rule, kept for its callers).
    bool IsEnd() const { return int64_t{_pos} + 1 >= _bufferLength; }

    bool ReadBool() { return Fixed<uint8_t>() != 0; }
    uint8_t ReadUByte() { return Fixed<uint8_t>(); }
    int8_t ReadSByte() { return static_cast<int8_t>(Fixed<uint8_t>()); }
    char16_t ReadChar() { return static_cast<char16_t>(Fixed<uint16_t>()); }
    int16_t ReadInt16() { return static_cast<int16_t>(Fixed<uint16_t>()); }
    uint16_t ReadUInt16() { return Fixed<uint16_t>(); }
    int32_t ReadInt32() { return static_cast<int32_t>(Fixed<uint32_t>()); }
    uint32_t ReadUInt32() { return Fixed<uint32_t>(); }
    int64_t ReadInt64() { return static_cast<int64_t>(Fixed<uint64_t>()); }
    uint64_t ReadUInt64() { return Fixed<uint64_t>(); }
    float ReadFloat() {
        uint32_t bits = Fixed<uint32_t>();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    double ReadDouble() {
        uint64_t bits = Fixed<uint64_t>();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    ValueType ReadType() { return static_cast<ValueType>(Fixed<uint8_t>()); }

    // UInt16 byte count, then that many bytes of UTF-8. A payload past the end throws the range
    // error for the payload, leaving the position just after the count.
    std::string ReadString() {
        int32_t length = ReadUInt16();
        Validate(length);
        const char *bytes = reinterpret_cast<const char *>(_buffer + _pos);
        _pos += length;
        std::string_view text(bytes, static_cast<size_t>(length));
        if (Utf8::IsAscii(text)) return std::string(text);
        return DecodeUtf8(text);
    }
    // UInt16 byte count, then the bytes. Checked like a string.
    std::vector<uint8_t> ReadBytes();

    // UByte, UInt16 or UInt32 by `valueType`; Int32 for the signed forms, sign-extended. Other
    // kinds throw "ReadUIntByType不支持此类型（...）读取".
    uint32_t ReadUIntByType(ValueType valueType);
    int32_t ReadIntByType(ValueType valueType);

    void ReadValue(std::vector<uint8_t> &v) { v = ReadBytes(); }
    void ReadValue(bool &v) { v = ReadBool(); }
    void ReadValue(uint8_t &v) { v = ReadUByte(); }
    void ReadValue(int8_t &v) { v = ReadSByte(); }
    void ReadValue(char16_t &v) { v = ReadChar(); }
    void ReadValue(int16_t &v) { v = ReadInt16(); }
    void ReadValue(uint16_t &v) { v = ReadUInt16(); }
    void ReadValue(int32_t &v) { v = ReadInt32(); }
    void ReadValue(uint32_t &v) { v = ReadUInt32(); }
    void ReadValue(int64_t &v) { v = ReadInt64(); }
    void ReadValue(uint64_t &v) { v = ReadUInt64(); }
    void ReadValue(float &v) { v = ReadFloat(); }
    void ReadValue(double &v) { v = ReadDouble(); }
    void ReadValue(std::string &v) { v = ReadString(); }

    // UByte count (0 to 255), then the values. `v` is replaced only when the whole array was read.
    template <BufferArrayElement T> void ReadArray1(std::vector<T> &v) {
        std::vector<T> items(ReadUByte());
        for (size_t i = 0; i < items.size(); ++i) {
            T value; // vector<bool> hands out proxies, so every element goes through a local
            ReadValue(value);
            items[i] = std::move(value);
        }
        v = std::move(items);
    }
    // UByte count, then that many Array1 of T.
    template <BufferArrayElement T> void ReadArray2(std::vector<std::vector<T>> &v) {
        std::vector<std::vector<T>> items(ReadUByte());
        for (auto &item : items) ReadArray1(item);
        v = std::move(items);
    }

private:
    void Validate(int32_t size) const {
        // Unsigned: a negative position or size fails the first test, and the difference cannot
        // wrap, so a position near the top of the range never slips past the check.
        auto pos = static_cast<uint32_t>(_pos), length = static_cast<uint32_t>(_bufferLength);
        if (pos > length || static_cast<uint32_t>(size) > length - pos) [[unlikely]]
            ThrowOutOfRange(_pos, size, _bufferLength);
    }
    // Static, taking values: the reader's address must not escape, or every read after a call
    // (a string's copy) would reload its fields from memory.
    [[noreturn]] static void ThrowOutOfRange(int32_t pos, int32_t size, int32_t length);
    [[noreturn]] static void ThrowTooLarge(size_t size);
    static std::string DecodeUtf8(std::string_view bytes);
    template <typename U> U Fixed() {
        Validate(sizeof(U));
        U raw;
        std::memcpy(&raw, _buffer + _pos, sizeof(U));
        _pos += sizeof(U);
        if (!_littleEndian) raw = FromBigEndian(raw);
        return raw;
    }
    static uint8_t FromBigEndian(uint8_t v) { return v; }
    static uint16_t FromBigEndian(uint16_t v) { return __builtin_bswap16(v); }
    static uint32_t FromBigEndian(uint32_t v) { return __builtin_bswap32(v); }
    static uint64_t FromBigEndian(uint64_t v) { return __builtin_bswap64(v); }

    const uint8_t *_buffer = nullptr;
    int32_t _bufferLength = 0;
    int32_t _pos = 0;
    bool _littleEndian = false;
};

static_assert(std::endian::native == std::endian::little, "the reader swaps bytes for big-endian data");

} // namespace zemra
