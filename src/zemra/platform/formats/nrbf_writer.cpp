/*
 * Appends each record as a type byte followed by its fields to one output buffer, so the order of
 * calls is the order of the stream. Class and array methods write only the record's head; the
 * caller then adds the member values or items with further calls. Object ids, counts and
 * references go out as given, so keeping them consistent is the caller's job.
 */
#include "zemra/platform/formats/nrbf_writer.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/formats/utf8.h"

#include <cstring>

namespace zemra {
namespace {

// The 7-bit groups of a LengthPrefixedString's length, lowest first.
void AppendLengthPrefix(std::string &out, uint32_t length) {
    // The loop runs at least once, so length 0 still writes one zero byte. Length 300 (0x12C)
    // gives 0xAC, its low group 0x2C with the continue bit, then 0x02.
    do {
        uint8_t group = length & 0x7F;
        length >>= 7;
        out.push_back(static_cast<char>(length ? group | 0x80 : group));
    } while (length);
}

} // namespace

void NrbfWriter::Int32(int32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, 4); // little-endian targets only, as the reader
    _out.append(bytes, 4);
}

void NrbfWriter::String(std::string_view text) {
    // Both checks run before the first append, so a refused string adds no bytes of its own, but
    // the calling method may already have written its record byte and id.
    if (!Utf8::IsValid(text)) throw ZemraException("NrbfWriter: string is not valid UTF-8");
    if (text.size() > 0x7FFFFFFF) throw ZemraException("NrbfWriter: string is longer than 2^31-1 bytes");
    AppendLengthPrefix(_out, static_cast<uint32_t>(text.size()));
    _out.append(text);
}

void NrbfWriter::Header(int32_t rootId, int32_t major, int32_t minor) {
    Record(NrbfRecordType::SerializedStreamHeader);
    Int32(rootId);
    Int32(-1);
    Int32(major);
    Int32(minor);
}

void NrbfWriter::Library(int32_t id, std::string_view name) {
    Record(NrbfRecordType::BinaryLibrary);
    Int32(id);
    String(name);
}

void NrbfWriter::ClassWithMembersAndTypes(int32_t id, std::string_view name, const std::vector<NrbfMemberSpec> &members,
                                          int32_t libraryId) {
    Record(libraryId ? NrbfRecordType::ClassWithMembersAndTypes : NrbfRecordType::SystemClassWithMembersAndTypes);
    Int32(id);
    String(name);
    Int32(static_cast<int32_t>(members.size()));
    // The format groups the data by kind, not by member: all names, then all type bytes, then the
    // extra type details, hence three passes in the same member order.
    for (const auto &member : members) String(member.name);
    for (const auto &member : members) Byte(static_cast<uint8_t>(member.type));
    for (const auto &member : members) {
        switch (member.type) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            Byte(static_cast<uint8_t>(member.primitive));
            break;
        case NrbfBinaryType::SystemClass:
            String(member.className);
            break;
        case NrbfBinaryType::Class:
            String(member.className);
            Int32(member.libraryId);
            break;
        // The remaining types, such as Object, have no extra details, and a byte written here
        // would shift everything after it.
        default:
            break;
        }
    }
    if (libraryId) Int32(libraryId);
}

// Reuses the member layout of the earlier class record whose object id is metadataId, so only the
// member values follow.
void NrbfWriter::ClassWithId(int32_t id, int32_t metadataId) {
    Record(NrbfRecordType::ClassWithId);
    Int32(id);
    Int32(metadataId);
}

void NrbfWriter::ObjectString(int32_t id, std::string_view text) {
    Record(NrbfRecordType::BinaryObjectString);
    Int32(id);
    String(text);
}

void NrbfWriter::Reference(int32_t id) {
    Record(NrbfRecordType::MemberReference);
    Int32(id);
}

void NrbfWriter::Null() { Record(NrbfRecordType::ObjectNull); }

void NrbfWriter::NullRun(int32_t count) {
    // A run of 255 takes two bytes here and 256 takes five in the other form. Zero and negative
    // counts also take the long form, unchanged.
    if (count > 0 && count < 256) {
        Record(NrbfRecordType::ObjectNullMultiple256);
        Byte(static_cast<uint8_t>(count));
    } else {
        Record(NrbfRecordType::ObjectNullMultiple);
        Int32(count);
    }
}

void NrbfWriter::ClassArray(int32_t id, int32_t length, std::string_view itemClass, int32_t libraryId) {
    Record(NrbfRecordType::BinaryArray);
    Int32(id);
    Byte(static_cast<uint8_t>(NrbfArrayType::Single));
    // The rank: one dimension, hence exactly one length after it.
    Int32(1);
    Int32(length);
    Byte(static_cast<uint8_t>(libraryId ? NrbfBinaryType::Class : NrbfBinaryType::SystemClass));
    String(itemClass);
    if (libraryId) Int32(libraryId);
}

void NrbfWriter::ObjectArray(int32_t id, int32_t length) {
    Record(NrbfRecordType::ArraySingleObject);
    Int32(id);
    Int32(length);
}

// The length counts elements, not bytes, and is not compared with raw: three Int32 values need
// length 3 and 12 bytes of raw.
void NrbfWriter::PrimitiveArray(int32_t id, NrbfPrimitiveType type, int32_t length, std::string_view raw) {
    Record(NrbfRecordType::ArraySinglePrimitive);
    Int32(id);
    Int32(length);
    Byte(static_cast<uint8_t>(type));
    Bytes(raw);
}

void NrbfWriter::MessageEnd() { Record(NrbfRecordType::MessageEnd); }

} // namespace zemra
