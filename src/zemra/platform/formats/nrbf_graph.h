// The plain values an MS-NRBF stream holds once its records are walked: class records with their
// name, library and named members, strings, arrays and primitive arrays, held flat in stream order.
// Nothing here ever creates a C++ type from a name found in the stream. Strings and raw array
// bytes are views into the bytes the graph was read from, which must outlive it. Built by
// NrbfReader; read by the merged-code reader and the zemra-nrbf tool. Immutable once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zemra {

enum class NrbfRecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

enum class NrbfBinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class NrbfPrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class NrbfArrayType : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

std::string ToString(NrbfRecordType type);
std::string ToString(NrbfBinaryType type);
std::string ToString(NrbfPrimitiveType type);
// Byte size of a fixed-size primitive, 0 for Char and Decimal (variable) and the invalid ones.
size_t FixedSize(NrbfPrimitiveType type);

// A member value or array item: 16 bytes, so that arrays cost little beside the bytes they came from.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Primitive, Reference, Record };
    Kind kind = Kind::Null;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
    // Reference: the id referred to. Record: the index of a record written in place.
    int32_t index = 0;
    // Primitive: the little-endian value of fixed-size types; for Char and Decimal, the text's
    // offset (low 32 bits) and length (high 32 bits) in the source bytes.
    uint64_t bits = 0;
};
static_assert(sizeof(NrbfValue) == 16);

// Member names and types of a class record, shared by later ClassWithId records.
struct NrbfClassLayout {
    int32_t id = 0;
    std::string_view name;
    int32_t libraryId = 0; // 0 for classes of the system library
    std::vector<std::string_view> memberNames;
    std::vector<NrbfBinaryType> memberTypes;
    // Per member: the primitive type (Primitive, PrimitiveArray), the class name (SystemClass, Class)
    // and its library (Class).
    std::vector<NrbfPrimitiveType> memberPrimitives;
    std::vector<std::string_view> memberClassNames;
    std::vector<int32_t> memberLibraries;
};

struct NrbfRecord {
    enum class Kind : uint8_t { Class, String, Array, PrimitiveArray };
    Kind kind = Kind::Class;
    NrbfRecordType type = NrbfRecordType::ClassWithMembersAndTypes;
    int32_t id = 0;
    size_t offset = 0;                       // of the record's first byte in the source
    int32_t parent = -1;                     // index of the record that holds it in place, -1 at top level
    const NrbfClassLayout *layout = nullptr; // Class
    std::vector<NrbfValue> values;           // Class: member values in layout order; Array: items
    std::string_view text;                   // String
    // Arrays.
    NrbfArrayType arrayType = NrbfArrayType::Single;
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds;
    NrbfBinaryType itemType = NrbfBinaryType::Object;
    NrbfPrimitiveType itemPrimitive = NrbfPrimitiveType::None;
    std::string_view itemClassName;
    int32_t itemLibrary = 0;
    uint32_t count = 0;   // number of items
    std::string_view raw; // PrimitiveArray: the items' bytes, unchanged
};

class NrbfGraph {
public:
    NrbfGraph() = default;
    NrbfGraph(const NrbfGraph &) = delete;
    NrbfGraph &operator=(const NrbfGraph &) = delete;
    NrbfGraph(NrbfGraph &&) = default;
    NrbfGraph &operator=(NrbfGraph &&) = default;

    int32_t RootId() const { return _rootId; }
    const NrbfRecord *Root() const { return Find(_rootId); }
    // Every record, nested ones included, in the order they start in the stream.
    const std::vector<NrbfRecord> &Records() const { return _records; }
    const std::map<int32_t, std::string_view> &Libraries() const { return _libraries; }
    // The record with this (positive) id, or null.
    const NrbfRecord *Find(int32_t id) const;
    // The record a value stands for (in place or by reference); null for nulls and primitives.
    const NrbfRecord *Resolve(const NrbfValue &value) const;
    // A class record's member by name (members may come in any order), or null when absent.
    const NrbfValue *Member(const NrbfRecord &record, std::string_view name) const;
    // The text of a Char or Decimal primitive.
    std::string_view PrimitiveText(const NrbfValue &value) const;
    std::string_view LibraryName(int32_t id) const;
    std::string_view Source() const { return _source; }

private:
    friend class NrbfReader;
    std::string_view _source;
    int32_t _rootId = 0;
    std::vector<NrbfRecord> _records;
    std::unordered_map<int32_t, int32_t> _byId;
    std::map<int32_t, std::string_view> _libraries;
    std::deque<NrbfClassLayout> _layouts;
};

} // namespace zemra
