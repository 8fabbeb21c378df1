/*
 * Answers questions about a decoded object graph: which record a value stands for, a class member
 * by name, the text behind a value and a library's name, plus display names and byte widths for
 * the format's type codes. Records sit in one list, and `_byId` maps an object id to a position in
 * it. The lookups change nothing and report a miss as null or an empty view; callers follow the
 * graph by pairing Member with Resolve.
 */
#include "zemra/platform/formats/nrbf_graph.h"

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

// Ids come from the stream and may be negative or sparse, hence a map rather than an index. The
// pointer goes into `_records` and is good only while the graph exists.
const NrbfRecord *NrbfGraph::Find(int32_t id) const {
    auto found = _byId.find(id);
    return found == _byId.end() ? nullptr : &_records[static_cast<size_t>(found->second)];
}

// `index` has two meanings: with Kind::Record it is a position in `_records`, with Kind::Reference
// an object id. So 3 is the fourth record in one case and the record with id 3 in the other. Null
// stands for a value without a record as well as for a reference to an unknown id.
const NrbfRecord *NrbfGraph::Resolve(const NrbfValue &value) const {
    switch (value.kind) {
    case NrbfValue::Kind::Record:
        return &_records[static_cast<size_t>(value.index)];
    case NrbfValue::Kind::Reference:
        return Find(value.index);
    default:
        return nullptr;
    }
}

const NrbfValue *NrbfGraph::Member(const NrbfRecord &record, std::string_view name) const {
    if (record.kind != NrbfRecord::Kind::Class || !record.layout) return nullptr;
    const auto &names = record.layout->memberNames;
    // Names and values run in parallel, so `values` must hold at least as many items as
    // `memberNames`. The first match wins.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return &record.values[i];
    return nullptr;
}

std::string_view NrbfGraph::PrimitiveText(const NrbfValue &value) const {
    if (value.kind != NrbfValue::Kind::Primitive) return {};
    if (value.primitive != NrbfPrimitiveType::Char && value.primitive != NrbfPrimitiveType::Decimal) return {};
    // For these two types `bits` holds a place in the source, offset in the low half and length in
    // the high half: 0x0000000300000010 means 3 bytes at offset 16.
    return _source.substr(value.bits & 0xFFFFFFFFu, value.bits >> 32);
}

std::string_view NrbfGraph::LibraryName(int32_t id) const {
    auto found = _libraries.find(id);
    return found == _libraries.end() ? std::string_view{} : found->second;
}

} // namespace zemra
