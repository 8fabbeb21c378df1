/*
 * Appends encoded values at a write position in a growable byte buffer, and keeps a table of
 * strings that callers refer to by 16-bit index. Space is made before bytes are copied, by Grow
 * for appended data and by PreAppend itself for data put in front. Sizes are checked in 64 bits
 * against the 32-bit position limit, and whatever does not fit throws ZemraException. The string
 * table stays apart from the buffer until WriteStringList encodes it.
 */
#include "zemra/data/buffer_writer.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zemra {
namespace {

constexpr int64_t kMinCapacity = 16;
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max();
// The count written by WriteStringList is 16 bits as well, so the highest index is 65534, not
// 65535.
constexpr size_t kMaxStrings = 65535;

uint32_t ColorChannel(float value) {
    if (!(value > 0)) return 0; // also NaN
    if (value > 1) value = 1;
    return static_cast<uint32_t>(std::nearbyint(value * 255.0f));
}

// Red lands in the lowest byte and alpha in the highest; each argument must already be at most
// 255, or it would spill into its neighbour.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | a << 24; }

} // namespace

void BufferWriter::ThrowNegativeCapacity(int32_t capacity) {
    throw ZemraException(format("BufferWriter: capacity {0} is negative", capacity));
}

void BufferWriter::Grow(int64_t needed) {
    if (needed > kMaxCapacity)
        throw ZemraException(format("BufferWriter: {0} bytes do not fit a buffer (at most {1})", needed, kMaxCapacity));
    // Doubling cannot start from nothing: only an empty buffer starts at the minimum.
    int64_t capacity = _bufferLength > 0 ? _bufferLength : kMinCapacity;
    while (capacity < needed) capacity *= 2;
    // The doubling runs in 64 bits and may pass the limit; since needed was checked above, the
    // capped size still holds it. From empty, needed = 100 goes 16, 32, 64, 128.
    capacity = std::min(capacity, kMaxCapacity);
    _buffer.resize(static_cast<size_t>(capacity));
    _bufferLength = static_cast<int32_t>(capacity);
}

void BufferWriter::WriteCheckedString(std::string_view value) {
    // Declared outside the branch because value may view it until PutString has copied the text.
    std::string replaced;
    if (!Utf8::IsValid(value)) {
        replaced = Utf8::Sanitize(value);
        value = replaced;
    }
    // Measured after the replacement, which can lengthen the text: U+FFFD takes three bytes in
    // UTF-8.
    if (value.size() > kMaxStringBytes)
        throw ZemraException(format("BufferWriter.WriteString: a string of {0} UTF-8 bytes does not fit the "
                                    "16-bit length (at most 65535)",
                                    value.size()));
    PutString(value);
}

void BufferWriter::WriteVec2(Vec2 value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
}

void BufferWriter::WriteVec3(Vec3 value) {
    WriteFloat(value.x);
    WriteFloat(value.y);
    WriteFloat(value.z);
}

void BufferWriter::WriteColor(Color value) {
    WriteUInt32(Pack(ColorChannel(value.r), ColorChannel(value.g), ColorChannel(value.b), ColorChannel(value.a)));
}

void BufferWriter::WriteColor32(Color32 value) { WriteUInt32(Pack(value.r, value.g, value.b, value.a)); }

void BufferWriter::WriteBytes(std::span<const uint8_t> bytes, bool writeLength) {
    if (bytes.size() > static_cast<size_t>(kMaxCapacity))
        throw ZemraException(
            format("BufferWriter: {0} bytes do not fit a buffer (at most {1})", bytes.size(), kMaxCapacity));
    // Prefix and payload are reserved together, the prefix being a four-byte Int32.
    Reserve((writeLength ? 4 : 0) + static_cast<int64_t>(bytes.size()));
    if (writeLength) WriteInt32(static_cast<int32_t>(bytes.size()));
    // An empty span may have a null pointer, which memcpy must not be given.
    if (!bytes.empty()) std::memcpy(_buffer.data() + _pos, bytes.data(), bytes.size());
    _pos += static_cast<int32_t>(bytes.size());
}

// Shifts what is written so far and puts bytes in front: with 3 bytes written, adding 2 moves them
// to offset 2 and the position to 5. The span must not point into this writer's own buffer, as the
// shift would change it before it is copied.
void BufferWriter::PreAppend(std::span<const uint8_t> bytes) {
    int64_t total = static_cast<int64_t>(_pos) + static_cast<int64_t>(bytes.size());
    if (total > kMaxCapacity)
        throw ZemraException(format("BufferWriter: {0} bytes do not fit a buffer (at most {1})", total, kMaxCapacity));
    if (bytes.empty()) return;
    if (total > _bufferLength) {
        // Exactly the size needed: the bytes go in front once, with no doubling.
        std::vector<uint8_t> grown(static_cast<size_t>(total));
        std::memcpy(grown.data(), bytes.data(), bytes.size());
        std::memcpy(grown.data() + bytes.size(), _buffer.data(), static_cast<size_t>(_pos));
        _buffer = std::move(grown);
        _bufferLength = static_cast<int32_t>(total);
    } else {
        std::memmove(_buffer.data() + bytes.size(), _buffer.data(), static_cast<size_t>(_pos));
        std::memcpy(_buffer.data(), bytes.data(), bytes.size());
    }
    _pos = static_cast<int32_t>(total);
}

// An empty list leaves the current table as it is; any other replaces it, so indexes handed out
// earlier may no longer match.
void BufferWriter::SetStrings(const std::vector<std::string> &strings) {
    if (strings.empty()) return;
    _strings = strings;
}

// Returns the index of an equal string if there is one, so duplicates share an entry; the search
// is linear.
uint16_t BufferWriter::AddString(const std::string &str) {
    auto found = std::find(_strings.begin(), _strings.end(), str);
    if (found != _strings.end() && found - _strings.begin() < static_cast<std::ptrdiff_t>(kMaxStrings))
        return static_cast<uint16_t>(found - _strings.begin());
    if (found == _strings.end() && _strings.size() < kMaxStrings) {
        _strings.push_back(str);
        return static_cast<uint16_t>(_strings.size() - 1);
    }
    throw ZemraException(
        format("BufferWriter.AddString: the string table is full ({0} entries; an index is 16 bits)", _strings.size()));
}

BufferWriter &BufferWriter::WriteStringList() {
    if (_strings.empty()) {
        WriteUByte(0);
        return *this;
    }
    if (_strings.size() > kMaxStrings)
        throw ZemraException(format("BufferWriter.WriteStringList: {0} strings do not fit the 16-bit count (at most "
                                    "65535)",
                                    _strings.size()));
    // A leading 1 marks a table that follows, 0 an empty one with no count. The size check comes
    // first, so an oversized table throws before anything is written.
    WriteUByte(1);
    WriteUInt16(static_cast<uint16_t>(_strings.size()));
    for (const auto &str : _strings) WriteString(str);
    return *this;
}

} // namespace zemra
