#include "zemra/platform/formats/nrbf_graph.h"

#include "zemra/platform/formats/utf8.h"

#include <algorithm>
#include <cstring>

namespace zemra {

std::string ToString(NrbfRecordType type) {
    switch (type) {
    case NrbfRecordType::SerializedStreamHeader:
        return "SerializedStreamHeader";
    case NrbfRecordType::ClassWithId:
        return "ClassWithId";
    case NrbfRecordType::SystemClassWithMembers:
        return "SystemClassWithMembers";
    case NrbfRecordType::ClassWithMembers:
        return "ClassWithMembers";
    case NrbfRecordType::SystemClassWithMembersAndTypes:
        return "SystemClassWithMembersAndTypes";
    case NrbfRecordType::ClassWithMembersAndTypes:
        return "ClassWithMembersAndTypes";
    case NrbfRecordType::BinaryObjectString:
        return "BinaryObjectString";
    case NrbfRecordType::BinaryArray:
        return "BinaryArray";
    case NrbfRecordType::MemberPrimitiveTyped:
        return "MemberPrimitiveTyped";
    case NrbfRecordType::MemberReference:
        return "MemberReference";
    case NrbfRecordType::ObjectNull:
        return "ObjectNull";
    case NrbfRecordType::MessageEnd:
        return "MessageEnd";
    case NrbfRecordType::BinaryLibrary:
        return "BinaryLibrary";
    case NrbfRecordType::ObjectNullMultiple256:
        return "ObjectNullMultiple256";
    case NrbfRecordType::ObjectNullMultiple:
        return "ObjectNullMultiple";
    case NrbfRecordType::ArraySinglePrimitive:
        return "ArraySinglePrimitive";
    case NrbfRecordType::ArraySingleObject:
        return "ArraySingleObject";
    case NrbfRecordType::ArraySingleString:
        return "ArraySingleString";
    case NrbfRecordType::MethodCall:
        return "MethodCall";
    case NrbfRecordType::MethodReturn:
        return "MethodReturn";
    }
    // Reached by a value that matches no enumerator, as a raw byte cast to the enum can be. The
    // switch has no default, so compilers can warn when a new enumerator lacks its case.
    return "?";
}

std::string ToString(NrbfBinaryType type) {
    switch (type) {
    case NrbfBinaryType::Primitive:
        return "Primitive";
    case NrbfBinaryType::String:
        return "String";
    case NrbfBinaryType::Object:
        return "Object";
    case NrbfBinaryType::SystemClass:
        return "SystemClass";
    case NrbfBinaryType::Class:
        return "Class";
    case NrbfBinaryType::ObjectArray:
        return "ObjectArray";
    case NrbfBinaryType::StringArray:
        return "StringArray";
    case NrbfBinaryType::PrimitiveArray:
        return "PrimitiveArray";
    }
    return "?";
}

std::string ToString(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::None:
        return "None";
    case NrbfPrimitiveType::Boolean:
        return "Boolean";
    case NrbfPrimitiveType::Byte:
        return "Byte";
    case NrbfPrimitiveType::Char:
        return "Char";
    case NrbfPrimitiveType::Decimal:
        return "Decimal";
    case NrbfPrimitiveType::Double:
        return "Double";
    case NrbfPrimitiveType::Int16:
        return "Int16";
    case NrbfPrimitiveType::Int32:
        return "Int32";
    case NrbfPrimitiveType::Int64:
        return "Int64";
    case NrbfPrimitiveType::SByte:
        return "SByte";
    case NrbfPrimitiveType::Single:
        return "Single";
    case NrbfPrimitiveType::TimeSpan:
        return "TimeSpan";
    case NrbfPrimitiveType::DateTime:
        return "DateTime";
    case NrbfPrimitiveType::UInt16:
        return "UInt16";
    case NrbfPrimitiveType::UInt32:
        return "UInt32";
    case NrbfPrimitiveType::UInt64:
        return "UInt64";
    case NrbfPrimitiveType::Null:
        return "Null";
    case NrbfPrimitiveType::String:
        return "String";
    }
    return "?";
}

// Bytes one value takes in the stream: ten Int32 items take 40. Zero means the type has no fixed
// width, as with Char (one UTF-8 character) and Decimal (text), so callers must test for it before
// using the result as a size.
size_t FixedSize(NrbfPrimitiveType type) {
    switch (type) {
    case NrbfPrimitiveType::Boolean:
    case NrbfPrimitiveType::Byte:
    case NrbfPrimitiveType::SByte:
        return 1;
    case NrbfPrimitiveType::Int16:
    case NrbfPrimitiveType::UInt16:
        return 2;
    case NrbfPrimitiveType::Int32:
    case NrbfPrimitiveType::UInt32:
    case NrbfPrimitiveType::Single:
        return 4;
    case NrbfPrimitiveType::Double:
    case NrbfPrimitiveType::Int64:
    case NrbfPrimitiveType::UInt64:
    case NrbfPrimitiveType::TimeSpan:
    case NrbfPrimitiveType::DateTime:
        return 8;
    default:
        return 0;
    }
}

const NrbfRecord *NrbfGraph::Find(int32_t id) const {
    auto found = std::lower_bound(_byId.begin(), _byId.end(), id,
                                  [](const IdEntry &entry, int32_t wanted) { return entry.id < wanted; });
    return found == _byId.end() || found->id != id ? nullptr : &_records[found->record];
}

const NrbfRecord *NrbfGraph::Resolve(const NrbfValue &value) const {
    switch (value.kind) {
    case NrbfValue::Kind::Record:
        return &_records[value.index];
    case NrbfValue::Kind::Reference:
        return Find(static_cast<int32_t>(value.index));
    default:
        return nullptr;
    }
}

std::span<const NrbfValue> NrbfGraph::Values(const NrbfRecord &record) const {
    if (record.kind != NrbfRecord::Kind::Class && record.kind != NrbfRecord::Kind::Array) return {};
    return std::span<const NrbfValue>(_values).subspan(record.first, record.size);
}

const NrbfValue *NrbfGraph::Member(const NrbfRecord &record, std::string_view name) const {
    const NrbfClassLayout *layout = Layout(record);
    if (!layout) return nullptr;
    auto members = Members(*layout);
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].name == name) return &_values[record.first + i];
    return nullptr;
}

const NrbfClassLayout *NrbfGraph::Layout(const NrbfRecord &record) const {
    return record.kind == NrbfRecord::Kind::Class ? &_layouts[record.detail] : nullptr;
}

std::span<const NrbfMember> NrbfGraph::Members(const NrbfClassLayout &layout) const {
    return std::span<const NrbfMember>(_members).subspan(layout.firstMember, layout.memberCount);
}

std::string_view NrbfGraph::Text(const NrbfRecord &record) const {
    return record.kind == NrbfRecord::Kind::String ? _source.substr(record.first, record.size) : std::string_view{};
}

std::string_view NrbfGraph::Raw(const NrbfRecord &record) const {
    return record.kind == NrbfRecord::Kind::PrimitiveArray ? _source.substr(record.first, record.size)
                                                           : std::string_view{};
}

NrbfArrayShape NrbfGraph::Shape(const NrbfRecord &record) const {
    NrbfArrayShape shape;
    if (record.type != NrbfRecordType::BinaryArray) {
        shape.lengths = {static_cast<int32_t>(record.count)};
        return shape;
    }
    const BinaryArrayShape &stored = _shapes[record.detail];
    auto dimensions = _dimensions.begin() + stored.dimensions;
    shape.arrayType = stored.arrayType;
    shape.lengths.assign(dimensions, dimensions + stored.rank);
    if (static_cast<uint8_t>(stored.arrayType) >= static_cast<uint8_t>(NrbfArrayType::SingleOffset))
        shape.lowerBounds.assign(dimensions + stored.rank, dimensions + 2 * stored.rank);
    shape.itemClassName = _source.substr(stored.classNameAt, stored.classNameSize);
    shape.itemLibrary = stored.itemLibrary;
    return shape;
}

uint64_t NrbfGraph::Bits(const NrbfValue &value) const {
    if (value.kind != NrbfValue::Kind::Primitive) return 0;
    uint64_t bits = 0;
    // The format is little-endian, as is every target we build for.
    std::memcpy(&bits, _source.data() + value.index, FixedSize(value.primitive));
    return bits;
}

std::string_view NrbfGraph::PrimitiveText(const NrbfValue &value) const {
    if (value.kind != NrbfValue::Kind::Primitive) return {};
    std::string_view rest = _source.substr(value.index);
    if (value.primitive == NrbfPrimitiveType::Char) {
        // One UTF-8 character, its length told by its first byte (the reader checked it).
        size_t length = 0;
        Utf8::DecodeAt(rest.substr(0, 4), length);
        return rest.substr(0, length);
    }
    if (value.primitive != NrbfPrimitiveType::Decimal) return {};
    // A length-prefixed string, seven bits a byte (the reader checked it).
    size_t length = 0, at = 0;
    for (int shift = 0;; shift += 7) {
        auto group = static_cast<uint8_t>(rest[at++]);
        length |= static_cast<size_t>(group & 0x7F) << shift;
        if (!(group & 0x80)) break;
    }
    return rest.substr(at, length);
}

std::string_view NrbfGraph::LibraryName(int32_t id) const {
    auto found = std::lower_bound(_libraries.begin(), _libraries.end(), id,
                                  [](const NrbfLibrary &library, int32_t wanted) { return library.id < wanted; });
    return found == _libraries.end() || found->id != id ? std::string_view{} : found->name;
}

size_t NrbfGraph::MemoryBytes() const {
    auto bytes = [](const auto &table) { return table.capacity() * sizeof(table[0]); };
    return bytes(_records) + bytes(_values) + bytes(_byId) + bytes(_layouts) + bytes(_members) + bytes(_shapes) +
           bytes(_dimensions) + bytes(_libraries);
}

} // namespace zemra
