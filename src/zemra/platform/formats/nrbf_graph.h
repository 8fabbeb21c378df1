// The plain values an MS-NRBF stream holds once its records are walked: class records with their
// name, library and named members, strings, arrays and primitive arrays, held flat in stream order
// in a few tables (a record is 32 bytes, a value 8), so the graph stays a few times the file's size.
// Nothing here ever creates a C++ type from a name found in the stream. Strings and raw array
// bytes are views into the bytes the graph was read from, which must outlive it. Built by
// NrbfReader; read by the merged-code reader and the zemra-nrbf tool. Immutable once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

namespace detail {
class NrbfParser;
}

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

// A member value or array item: 8 bytes, so that a graph costs little beside the bytes it came from.
struct NrbfValue {
    enum class Kind : uint8_t { Null, Primitive, Reference, Record };
    Kind kind = Kind::Null;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
    // Reference: the id referred to (positive). Record: the index of a record written in place.
    // Primitive: the offset of its bytes in the source (NrbfGraph::Bits and PrimitiveText read them).
    uint32_t index = 0;
};
static_assert(sizeof(NrbfValue) == 8);

// A member of a class layout.
struct NrbfMember {
    std::string_view name;
    std::string_view className; // SystemClass, Class
    int32_t library = 0;        // Class
    NrbfBinaryType type = NrbfBinaryType::Object;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None; // Primitive, PrimitiveArray
};

// Name and members of a class record, shared by later ClassWithId records.
struct NrbfClassLayout {
    int32_t id = 0;
    int32_t libraryId = 0; // 0 for classes of the system library
    std::string_view name;
    uint32_t firstMember = 0; // in the graph's member table (NrbfGraph::Members)
    uint32_t memberCount = 0;
};

// What an array record declares beyond its items, as NrbfGraph::Shape gives it.
struct NrbfArrayShape {
    NrbfArrayType arrayType = NrbfArrayType::Single;
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds; // the offset kinds only
    std::string_view itemClassName;
    int32_t itemLibrary = 0;
};

// 32 bytes: what a record holds lives in tables of the graph, which read it back.
struct NrbfRecord {
    enum class Kind : uint8_t { Class, String, Array, PrimitiveArray };
    Kind kind = Kind::Class;
    NrbfRecordType type = NrbfRecordType::ClassWithMembersAndTypes;
    NrbfBinaryType itemType = NrbfBinaryType::Object;          // arrays
    NrbfPrimitiveType itemPrimitive = NrbfPrimitiveType::None; // arrays of primitives (or of primitive arrays)
    int32_t id = 0;
    uint32_t offset = 0; // of the record's first byte in the source
    int32_t parent = -1; // index of the record that holds it in place, -1 at top level
    uint32_t count = 0;  // arrays: number of items
    // Class and Array: the first value in the graph's value table and their number. String and
    // PrimitiveArray: the offset and size of the text or the items' bytes in the source.
    uint32_t first = 0;
    uint32_t size = 0;
    // Class: index of its layout. BinaryArray: index of its shape. Read through the graph.
    uint32_t detail = 0;
};
static_assert(sizeof(NrbfRecord) == 32);

struct NrbfLibrary {
    int32_t id = 0;
    std::string_view name;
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
    // The declared libraries, by id.
    const std::vector<NrbfLibrary> &Libraries() const { return _libraries; }
    // The record with this (positive) id, or null.
    const NrbfRecord *Find(int32_t id) const;
    // The record a value stands for (in place or by reference); null for nulls and primitives.
    const NrbfRecord *Resolve(const NrbfValue &value) const;
    // A class record's member values in layout order, an array's items; empty for the others.
    std::span<const NrbfValue> Values(const NrbfRecord &record) const;
    // A class record's member by name (members may come in any order), or null when absent.
    const NrbfValue *Member(const NrbfRecord &record, std::string_view name) const;
    // A class record's layout, null for the others.
    const NrbfClassLayout *Layout(const NrbfRecord &record) const;
    std::span<const NrbfMember> Members(const NrbfClassLayout &layout) const;
    // A string record's text, empty for the others.
    std::string_view Text(const NrbfRecord &record) const;
    // A primitive array's items, their bytes unchanged; empty for the others.
    std::string_view Raw(const NrbfRecord &record) const;
    // An array record's lengths, lower bounds and item class; a single dimension for the others.
    NrbfArrayShape Shape(const NrbfRecord &record) const;
    // The little-endian value of a fixed-size primitive; 0 for Char, Decimal and non-primitives.
    uint64_t Bits(const NrbfValue &value) const;
    // The text of a Char or Decimal primitive.
    std::string_view PrimitiveText(const NrbfValue &value) const;
    std::string_view LibraryName(int32_t id) const;
    std::string_view Source() const { return _source; }
    // Bytes the graph holds itself (the source it views not included).
    size_t MemoryBytes() const;

private:
    friend class detail::NrbfParser;
    // What a BinaryArray declares beyond its items; its dimensions are in _dimensions.
    struct BinaryArrayShape {
        NrbfArrayType arrayType = NrbfArrayType::Single;
        uint8_t rank = 1;
        int32_t itemLibrary = 0;
        uint32_t dimensions = 0; // rank lengths, then rank lower bounds for the offset kinds
        uint32_t classNameAt = 0;
        uint32_t classNameSize = 0;
    };
    std::string_view _source;
    int32_t _rootId = 0;
    std::vector<NrbfRecord> _records;
    std::vector<NrbfValue> _values;
    // The records with a positive id, sorted by id once the stream is read. The id is kept beside the index
    // so that a lookup walks this table only, not the records.
    struct IdEntry {
        int32_t id = 0;
        uint32_t record = 0;
    };
    std::vector<IdEntry> _byId;
    std::vector<NrbfClassLayout> _layouts;
    std::vector<NrbfMember> _members;
    std::vector<BinaryArrayShape> _shapes;
    std::vector<int32_t> _dimensions;
    std::vector<NrbfLibrary> _libraries;
};

} // namespace zemra
