/*
 * Turns a byte view into an NrbfGraph in one forward pass, then checks the links between records
 * in a second step. A cursor moves through the stream; class members and array items are read
 * through ReadValue, which calls back into ReadObjectRecord for nested records, so recursion
 * follows the nesting of the data. Every reading step appends to the graph's shared tables, so
 * records and values are addressed by index and looked up again after nested reads. A failure at
 * any depth is thrown with its byte offset and comes back as an ordinary error result, without a
 * graph. Sorting ids must come before resolving references, and both come after the walk, because
 * a reference may point to a record later in the stream.
 */
#include "zemra/platform/formats/nrbf_reader.h"

#include "zemra/platform/formats/utf8.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <span>
#include <unordered_map>

// Sections (the NrbfParser class holds all but the last):
//   top level        Read, ReadHeader, ReadTopLevel, IndexIds, ResolveReferences (ids are sorted and references
//                    resolved after MessageEnd)
//   bounded reads    Need, U8, I32, Skip, String, Count: every read checks the bytes left first
//   records          libraries, object records, class layouts and their member values
//   values           ReadValue, untyped primitives, array items, binary arrays
//   NrbfReader::Read the entry point: limits checked, a ReadFailure turned into the result's error

namespace zemra {

// The offset is shown in decimal and hexadecimal, so offset 26 reads "offset 26 (0x1a): ...".
std::string NrbfError::Text() const { return fmt::format("offset {0} (0x{0:x}): {1}", offset, message); }

namespace {

// Thrown inside the reader only; Read() turns it into a result.
struct ReadFailure {
    NrbfError error;
};

// Highest value in NrbfRecordType, MethodReturn. Describe relies on it to avoid naming a tag
// outside the enum.
constexpr uint8_t kLastRecordType = 22;

// Includes the two class records without member types, although they cannot be read:
// ReadObjectRecord then refuses them with a more precise message than a generic "expected an
// object record".
bool IsObjectRecord(uint8_t tag) {
    switch (static_cast<NrbfRecordType>(tag)) {
    case NrbfRecordType::ClassWithId:
    case NrbfRecordType::SystemClassWithMembers:
    case NrbfRecordType::ClassWithMembers:
    case NrbfRecordType::SystemClassWithMembersAndTypes:
    case NrbfRecordType::ClassWithMembersAndTypes:
    case NrbfRecordType::BinaryObjectString:
    case NrbfRecordType::BinaryArray:
    case NrbfRecordType::ArraySinglePrimitive:
    case NrbfRecordType::ArraySingleObject:
    case NrbfRecordType::ArraySingleString:
        return true;
    default:
        return false;
    }
}

// Tags 18 to 20 are a gap in NrbfRecordType between ArraySingleString (17) and MethodCall (21), so
// they are reported by number, as is anything above 22.
std::string Describe(uint8_t tag) {
    if (tag > kLastRecordType || (tag >= 18 && tag <= 20)) return fmt::format("unknown record type 0x{:02x}", tag);
    return fmt::format("a {} record", ToString(static_cast<NrbfRecordType>(tag)));
}

} // namespace

namespace detail {

// Holds the state of a single pass: the cursor, the counters and the lookups needed only while
// reading. It writes straight into the caller's graph, so after a failure that graph is partly
// filled and has to be dropped.
class NrbfParser {
public:
    NrbfParser(std::string_view bytes, const NrbfLimits &limits, NrbfGraph &graph)
        : _bytes(bytes), _limits(limits), _graph(graph), _records(graph._records), _values(graph._values) {
        _graph._source = bytes;
        // Item slots are bounded by the file size: a stream cannot make us hold more items than it has bytes,
        // however long the null runs it declares.
        _slotBudget = bytes.size();
    }

    // Fills the graph from the whole stream, or tells why it cannot.
    std::optional<NrbfError> Read() {
        // The walk's failure is kept rather than returned at once, because a duplicate id found
        // among the records read so far takes precedence over it.
        std::optional<NrbfError> failure;
        try {
            _graph._rootId = ReadHeader();
            ReadTopLevel();
        } catch (const ReadFailure &read) {
            failure = read.error;
        }
        // Every record read so far was defined before the failure, so a duplicate id among them comes first.
        if (auto duplicate = IndexIds()) return duplicate;
        if (failure) return failure;
        try {
            ResolveReferences();
            // Offset 1 is where the root id sits, right after the one-byte tag of the stream
            // header.
            if (!_graph.Root()) Fail(1, fmt::format("the root object {} does not exist", _graph._rootId));
        } catch (const ReadFailure &read) {
            return read.error;
        }
        // Runs last because shrinking may move the tables, and only a graph that passed all the
        // checks needs its final form.
        Finish();
        return std::nullopt;
    }

    // Reads 17 bytes: the tag and four 32-bit values. The root id is only returned here; whether
    // such an object exists is known after the whole stream is read.
    int32_t ReadHeader() {
        size_t start = _pos;
        if (U8() != 0) Fail(start, "not an MS-NRBF stream (the first record is not a stream header)");
        int32_t rootId = I32();
        I32(); // header id, unused by object graphs
        int32_t major = I32();
        int32_t minor = I32();
        if (major != 1 || minor != 0)
            Fail(start, fmt::format("unsupported format version {}.{} (only 1.0 exists)", major, minor));
        return rootId;
    }

    // Leaves only at MessageEnd or by a thrown failure, so a stream cut off before its end record
    // is an error in U8. Bytes after MessageEnd are not looked at.
    void ReadTopLevel() {
        for (;;) {
            size_t start = _pos;
            uint8_t tag = U8();
            CountRecord(start);
            switch (static_cast<NrbfRecordType>(tag)) {
            case NrbfRecordType::BinaryLibrary:
                ReadLibrary(start);
                continue;
            case NrbfRecordType::MessageEnd:
                return;
            default:
                break;
            }
            if (!IsObjectRecord(tag)) Fail(start, fmt::format("{} where an object record was expected", Describe(tag)));
            // Parent -1 marks a top-level record and depth 0 starts the nesting count that
            // ReadObjectRecord compares with the limit.
            ReadObjectRecord(tag, start, -1, 0);
        }
    }

private:
    // Sorts the ids once; the first record in stream order whose id was defined before it is refused, with
    // its offset, as if it had been caught when it was read.
    std::optional<NrbfError> IndexIds() {
        // Sorting by id and then by record index puts the repeats of an id side by side in stream
        // order, so each entry equal to its left neighbour is a later definition. With id 5 at
        // records 0, 3 and 4 and id 7 at records 1 and 2, the repeats are 3, 4 and 2; the
        // smallest, record 2, is reported.
        auto &byId = _graph._byId;
        std::sort(byId.begin(), byId.end(),
                  [](const auto &a, const auto &b) { return a.id != b.id ? a.id < b.id : a.record < b.record; });
        uint32_t second = std::numeric_limits<uint32_t>::max();
        for (size_t i = 1; i < byId.size(); ++i)
            if (byId[i].id == byId[i - 1].id) second = std::min(second, byId[i].record);
        // The maximum doubles as "no duplicate": NewRecord keeps indexes below 2^31-1, so no
        // record can have it.
        if (second == std::numeric_limits<uint32_t>::max()) return std::nullopt;
        const NrbfRecord &record = _records[second];
        return NrbfError{record.offset, fmt::format("object id {} is defined twice", record.id)};
    }

    // Needs the id table already sorted by IndexIds, since it looks ids up through Find. The
    // reported offset is that of the record holding the reference, because a value does not keep
    // its own position.
    void ResolveReferences() {
        for (const auto &record : _records) {
            for (const auto &value : _graph.Values(record)) {
                if (value.kind == NrbfValue::Kind::Reference && !_graph.Find(static_cast<int32_t>(value.index)))
                    Fail(record.offset,
                         fmt::format("the {} record with id {} refers to object {}, which does not exist",
                                     ToString(record.type), record.id, value.index));
            }
        }
    }

    // The graph is immutable from here on: its tables give back what they grew by.
    void Finish() {
        // The map iterates in ascending id order, which gives the graph's library table its
        // sorting by id.
        _graph._libraries.reserve(_libraries.size());
        for (const auto &[id, name] : _libraries) _graph._libraries.push_back({id, name});
        _records.shrink_to_fit();
        _values.shrink_to_fit();
        _graph._byId.shrink_to_fit();
        _graph._layouts.shrink_to_fit();
        _graph._members.shrink_to_fit();
        _graph._shapes.shrink_to_fit();
        _graph._dimensions.shrink_to_fit();
    }

    // Declared noreturn so that callers may end a switch case or a function with it without
    // returning a value.
    [[noreturn]] void Fail(size_t offset, std::string message) {
        throw ReadFailure{NrbfError{offset, std::move(message)}};
    }

    // --- bounded reads -------------------------------------------------------------------------------------------

    void Need(size_t count, const char *what) {
        // Compares with the bytes left instead of adding count to _pos, so a huge count cannot
        // wrap around. This relies on _pos never passing the end, which the readers keep by
        // checking before they advance.
        if (count > _bytes.size() - _pos)
            Fail(_pos, fmt::format("the stream ends inside {} ({} bytes needed, {} left)", what, count,
                                   _bytes.size() - _pos));
    }
    uint8_t U8() {
        Need(1, "a record");
        return static_cast<uint8_t>(_bytes[_pos++]);
    }
    int32_t I32() {
        Need(4, "a 32-bit value");
        uint32_t value;
        // Copied rather than read through a pointer because values in the stream have no
        // alignment.
        std::memcpy(&value, _bytes.data() + _pos, 4);
        _pos += 4;
        return static_cast<int32_t>(value); // the format is little-endian, as is every target we build for
    }
    void Skip(size_t size) {
        Need(size, "a primitive value");
        _pos += size;
    }
    // The length prefix holds seven bits per byte, lowest group first, with the top bit set while
    // more follow. Bytes 0x96 0x01 give 0x16 + (1 << 7) = 150. The result is a view into the
    // source, and failures point to the start of the prefix.
    std::string_view String() {
        size_t start = _pos;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t group = U8();
            // A fifth byte above 7 would make the length exceed 2^31-1 or need a sixth byte.
            if (i == 4 && group > 0x07) Fail(start, "a string length prefix exceeds 2^31-1");
            // The shift reaches 28 at most: the check above refuses a fifth byte with its top bit
            // set, so the loop cannot go on to a sixth.
            length |= static_cast<uint32_t>(group & 0x7F) << (7 * i);
            if (!(group & 0x80)) break;
        }
        if (length > _bytes.size() - _pos)
            Fail(start, fmt::format("a string of {} bytes runs past the end of the stream ({} left)", length,
                                    _bytes.size() - _pos));
        std::string_view text = _bytes.substr(_pos, length);
        if (!Utf8::IsValid(text)) Fail(start, "a string is not valid UTF-8");
        _pos += length;
        return text;
    }
    // Lengths are signed in the stream; refusing negatives here lets callers cast the result to an
    // unsigned type without getting a huge number.
    int32_t Count(const char *what) {
        size_t start = _pos;
        int32_t count = I32();
        if (count < 0) Fail(start, fmt::format("negative {} {}", what, count));
        return count;
    }

    // Counts every tag read at the top level or by ReadValue, including references, nulls,
    // libraries and MessageEnd. A run of nulls counts once whatever its length, which is why
    // TakeSlots limits the items separately.
    void CountRecord(size_t start) {
        if (++_recordCount > _limits.maxRecords) Fail(start, fmt::format("more than {} records", _limits.maxRecords));
    }
    // The budget is shared by the whole stream and is not given back. In a stream of 100 bytes, an
    // array of 60 nulls leaves 40 slots, so a second array of 60 is refused before memory is
    // allocated for it.
    void TakeSlots(uint64_t count, size_t start) {
        if (count > _slotBudget)
            Fail(start, fmt::format("{} items exceed what a stream of {} bytes can hold", count, _bytes.size()));
        _slotBudget -= count;
    }

    // --- records -------------------------------------------------------------------------------------------------

    void ReadLibrary(size_t start) {
        int32_t id = I32();
        std::string_view name = String();
        if (id <= 0) Fail(start, fmt::format("library id {} is not positive", id));
        // The name is a view into the source, so the map holds no copy of the text. The first
        // declaration stays; a second one with the same id ends the read.
        if (!_libraries.emplace(id, name).second) Fail(start, fmt::format("library id {} is declared twice", id));
    }

    // Adds the record before its contents are read, which keeps the table in the order records
    // start and gives nested records a valid parent index. Returns an index, not a reference,
    // because nested reads can move the table.
    int32_t NewRecord(NrbfRecord::Kind kind, uint8_t tag, int32_t id, size_t start, int32_t parent) {
        // Indexes must fit an int32_t, as parent links are signed with -1 for "none".
        if (_records.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            Fail(start, "too many records");
        if (id == 0) Fail(start, "object id 0 is not allowed");
        NrbfRecord record;
        record.kind = kind;
        record.type = static_cast<NrbfRecordType>(tag);
        record.id = id;
        // Fits in 32 bits because NrbfReader::Read refuses longer streams.
        record.offset = static_cast<uint32_t>(start);
        record.parent = parent;
        int32_t index = static_cast<int32_t>(_records.size());
        // Negative ids are left out of the table: they may repeat and references to them are
        // refused, so they need no lookup.
        if (id > 0) _graph._byId.push_back({id, static_cast<uint32_t>(index)}); // duplicates: see IndexIds
        _records.push_back(record);
        return index;
    }

    // The reference is valid only until the next record is added; take it again after any call
    // that may read nested records.
    NrbfRecord &At(int32_t index) { return _records[static_cast<size_t>(index)]; }

    // Slots for `count` values of one record, null until read; the caller took them from the budget.
    uint32_t Slots(uint64_t count) {
        // The block is reserved in one piece before nested records take their own, so a record's
        // values stay contiguous. The 32-bit index suffices because the budget bounds all slots
        // together by the file size.
        size_t first = _values.size();
        _values.resize(first + count);
        return static_cast<uint32_t>(first);
    }

    // Reads the object record whose tag was just read; returns its index.
    int32_t ReadObjectRecord(uint8_t tag, size_t start, int32_t parent, int depth) {
        // The limit is inclusive: with maxDepth 2, a record at depth 2 is read and one at depth 3
        // is refused. This bounds the recursion between ReadObjectRecord and ReadValue, and so the
        // stack it uses.
        if (depth > _limits.maxDepth) Fail(start, fmt::format("records nest deeper than {}", _limits.maxDepth));
        switch (static_cast<NrbfRecordType>(tag)) {
        case NrbfRecordType::ClassWithId: {
            int32_t id = I32();
            int32_t metadataId = I32();
            // The layout must have been stored earlier in the stream. It is taken as an index into
            // the layout table, so many objects of one class share a single layout.
            auto found = _layoutById.find(metadataId);
            if (found == _layoutById.end())
                Fail(start, fmt::format("ClassWithId {} names metadata {}, which was not defined", id, metadataId));
            uint32_t layout = found->second;
            return ReadClassValues(NewRecord(NrbfRecord::Kind::Class, tag, id, start, parent), layout, depth);
        }
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
            // Without types there is no way to tell how many bytes an untyped primitive member
            // takes, so the values cannot be walked.
            Fail(start, "class record without member types");
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
            return ReadClassWithTypes(tag, start, parent, depth);
        case NrbfRecordType::BinaryObjectString: {
            int32_t id = I32();
            std::string_view text = String();
            int32_t index = NewRecord(NrbfRecord::Kind::String, tag, id, start, parent);
            // Position of the text itself, after its length prefix. For a one-byte prefix in a
            // record starting at 100, that is 100 + 1 tag + 4 id + 1 prefix = 106.
            At(index).first = static_cast<uint32_t>(text.data() - _bytes.data());
            At(index).size = static_cast<uint32_t>(text.size());
            return index;
        }
        case NrbfRecordType::ArraySinglePrimitive: {
            int32_t id = I32();
            int32_t length = Count("array length");
            size_t typeAt = _pos;
            auto type = PrimitiveType(U8(), typeAt, true);
            int32_t index = NewRecord(NrbfRecord::Kind::PrimitiveArray, tag, id, start, parent);
            ReadPrimitiveItems(index, type, static_cast<uint32_t>(length), start);
            return index;
        }
        case NrbfRecordType::ArraySingleObject:
        case NrbfRecordType::ArraySingleString: {
            int32_t id = I32();
            int32_t length = Count("array length");
            int32_t index = NewRecord(NrbfRecord::Kind::Array, tag, id, start, parent);
            At(index).itemType = tag == static_cast<uint8_t>(NrbfRecordType::ArraySingleString)
                                     ? NrbfBinaryType::String
                                     : NrbfBinaryType::Object;
            ReadItems(index, static_cast<uint32_t>(length), start, depth);
            return index;
        }
        case NrbfRecordType::BinaryArray:
            return ReadBinaryArray(start, parent, depth);
        default:
            Fail(start, Describe(tag) + " where an object record was expected");
        }
    }

    // Accepts 1 to 16 except 4, which has no enum entry. Null and String are enum values but have
    // no untyped byte form here, so ReadUntypedPrimitive must not receive them.
    NrbfPrimitiveType PrimitiveType(uint8_t value, size_t at, bool forArray) {
        auto type = static_cast<NrbfPrimitiveType>(value);
        bool valid = value >= 1 && value <= 18 && value != 4;
        if (valid && (type == NrbfPrimitiveType::Null || type == NrbfPrimitiveType::String)) valid = false;
        if (!valid) Fail(at, fmt::format("invalid primitive type {}{}", value, forArray ? " for an array" : ""));
        return type;
    }

    // Fills only the outputs that belong to the type and leaves the others at the caller's
    // defaults. String, Object, ObjectArray and StringArray have no extra bytes in the stream.
    void ReadTypeInfo(NrbfBinaryType type, NrbfPrimitiveType &primitive, std::string_view &className,
                      int32_t &library) {
        size_t at = _pos;
        switch (type) {
        case NrbfBinaryType::Primitive:
        case NrbfBinaryType::PrimitiveArray:
            primitive = PrimitiveType(U8(), at, false);
            break;
        case NrbfBinaryType::SystemClass:
            className = String();
            break;
        case NrbfBinaryType::Class:
            className = String();
            at = _pos;
            library = I32();
            CheckLibrary(library, at);
            break;
        default:
            break;
        }
    }

    NrbfBinaryType BinaryType(uint8_t value, size_t at) {
        if (value > 7) Fail(at, fmt::format("invalid member type {}", value));
        return static_cast<NrbfBinaryType>(value);
    }

    // Libraries are checked at once, unlike object references: a declaration has to come before
    // its first use in the stream.
    void CheckLibrary(int32_t id, size_t at) {
        if (!_libraries.count(id)) Fail(at, fmt::format("library {} is used before it is declared", id));
    }

    int32_t ReadClassWithTypes(uint8_t tag, size_t start, int32_t parent, int depth) {
        NrbfClassLayout layout;
        layout.id = I32();
        layout.name = String();
        int32_t memberCount = Count("member count");
        // Each member needs at least a one-byte name prefix and a type byte.
        if (static_cast<size_t>(memberCount) > (_bytes.size() - _pos) / 2)
            Fail(start, fmt::format("member count {} cannot fit in the bytes left", memberCount));
        auto &members = _graph._members;
        // The members of a class form one contiguous block in the shared table, described by a
        // start and a count. The span below is valid because no nested record is read, and so the
        // table does not grow, until the layout is complete.
        layout.firstMember = static_cast<uint32_t>(members.size());
        layout.memberCount = static_cast<uint32_t>(memberCount);
        members.resize(members.size() + layout.memberCount);
        std::span<NrbfMember> added = std::span<NrbfMember>(members).subspan(layout.firstMember);
        // The stream stores all names, then all type bytes, then the extra type information, so
        // these are separate passes and cannot be merged into one loop.
        for (auto &member : added) member.name = String();
        for (auto &member : added) member.type = BinaryType(U8(), _pos - 1);
        for (auto &member : added) ReadTypeInfo(member.type, member.primitive, member.className, member.library);
        if (tag == static_cast<uint8_t>(NrbfRecordType::ClassWithMembersAndTypes)) {
            size_t at = _pos;
            layout.libraryId = I32();
            CheckLibrary(layout.libraryId, at);
        }
        auto stored = static_cast<uint32_t>(_graph._layouts.size());
        _graph._layouts.push_back(layout);
        // Negative ids (value types written in place) may repeat; the latest layout wins.
        _layoutById[layout.id] = stored;
        // The layout is registered before the values are read, so a member holding another object
        // of the same class can already name it through ClassWithId.
        return ReadClassValues(NewRecord(NrbfRecord::Kind::Class, tag, layout.id, start, parent), stored, depth);
    }

    int32_t ReadClassValues(int32_t index, uint32_t layout, int depth) {
        size_t start = At(index).offset;
        // By value: nested records may add layouts and members while these are read.
        const NrbfClassLayout read = _graph._layouts[layout];
        // Taken before allocating, so a ClassWithId record of a few bytes cannot repeatedly claim
        // slots for a large layout beyond the budget.
        TakeSlots(read.memberCount, start);
        uint32_t first = Slots(read.memberCount);
        for (uint32_t i = 0; i < read.memberCount; ++i) {
            const NrbfMember member = _graph._members[read.firstMember + i];
            NrbfValue value;
            // A primitive member has no record tag in the stream: its type comes from the layout
            // and its bytes follow directly. Every other member starts with a tag, even when it is
            // null.
            if (member.type == NrbfBinaryType::Primitive) {
                value = ReadUntypedPrimitive(member.primitive);
            } else {
                size_t at = _pos;
                int nulls = 0;
                value = ReadValue(index, depth, nulls);
                // A member has exactly one slot, so even a run of one null is refused here; a null
                // member has to be ObjectNull.
                if (nulls) Fail(at, "a run of nulls outside an array");
            }
            // Indexed afresh for each member because ReadValue may have grown and moved the value
            // table.
            _values[first + i] = value;
        }
        NrbfRecord &record = At(index);
        record.detail = layout;
        record.first = first;
        record.size = read.memberCount;
        return index;
    }

    // Stores where the bytes are, not what they mean, so a primitive costs the same 8 bytes
    // whatever its size. For a Decimal the offset is that of the length prefix.
    NrbfValue ReadUntypedPrimitive(NrbfPrimitiveType type) {
        NrbfValue value;
        value.kind = NrbfValue::Kind::Primitive;
        value.primitive = type;
        size_t at = _pos;
        value.index = static_cast<uint32_t>(at);
        if (type == NrbfPrimitiveType::Char) {
            Need(1, "a character");
            // A character takes one to four bytes in UTF-8 and has no length prefix, so up to four
            // bytes are offered and the cursor moves by the length found. The window is shorter
            // near the end of the stream.
            std::string_view window = _bytes.substr(_pos, 4);
            size_t length = 0;
            Utf8::DecodeAt(window, length);
            if (!Utf8::IsValid(window.substr(0, length))) Fail(at, "a character is not valid UTF-8");
            _pos += length;
        } else if (type == NrbfPrimitiveType::Decimal) {
            String();
        } else {
            Skip(FixedSize(type));
        }
        return value;
    }

    // Reads one value record (after any BinaryLibrary records in front of it). A null run sets `nulls`.
    NrbfValue ReadValue(int32_t parent, int depth, int &nulls) {
        for (;;) {
            size_t start = _pos;
            uint8_t tag = U8();
            CountRecord(start);
            NrbfValue value;
            switch (static_cast<NrbfRecordType>(tag)) {
            case NrbfRecordType::BinaryLibrary:
                ReadLibrary(start);
                continue;
            case NrbfRecordType::MemberReference: {
                int32_t id = I32();
                // Only positive ids are in the id table, so another id could not be resolved. The
                // target's existence is checked later, in ResolveReferences.
                if (id <= 0) Fail(start, fmt::format("reference to object id {}, which is not positive", id));
                value.kind = NrbfValue::Kind::Reference;
                value.index = static_cast<uint32_t>(id);
                return value;
            }
            case NrbfRecordType::ObjectNull:
                return value;
            case NrbfRecordType::ObjectNullMultiple256:
                nulls = U8();
                if (nulls == 0) Fail(start, "a run of zero nulls");
                return value;
            case NrbfRecordType::ObjectNullMultiple: {
                int32_t count = Count("null count");
                if (count == 0) Fail(start, "a run of zero nulls");
                nulls = count;
                return value;
            }
            case NrbfRecordType::MemberPrimitiveTyped: {
                size_t at = _pos;
                return ReadUntypedPrimitive(PrimitiveType(U8(), at, false));
            }
            default:
                break;
            }
            if (!IsObjectRecord(tag)) Fail(start, Describe(tag) + " where a value was expected");
            value.kind = NrbfValue::Kind::Record;
            // The nested record is stored in the record table and the value keeps only its index.
            // This is the one place where depth grows.
            value.index = static_cast<uint32_t>(ReadObjectRecord(tag, start, parent, depth + 1));
            return value;
        }
    }

    // For a length of 5, a value, a run of three nulls and a value move filled from 0 to 1, 4 and
    // 5. With 2 slots filled, a run of 4 is refused because only 3 are left. A length of 0 reads
    // nothing.
    void ReadItems(int32_t index, uint32_t length, size_t start, int depth) {
        TakeSlots(length, start);
        uint32_t first = Slots(length);
        uint32_t filled = 0;
        while (filled < length) {
            size_t at = _pos;
            int nulls = 0;
            NrbfValue value = ReadValue(index, depth, nulls);
            if (nulls == 0) {
                _values[first + filled++] = value;
                continue;
            }
            if (static_cast<uint64_t>(nulls) > length - filled)
                Fail(at, fmt::format("a run of {} nulls runs past the end of an array of {}", nulls, length));
            filled += static_cast<uint32_t>(nulls); // the slots are null already
        }
        NrbfRecord &record = At(index);
        record.count = length;
        record.first = first;
        record.size = length;
    }

    // Makes no value slots, so nothing is taken from the slot budget; the record keeps the byte
    // range. Three Int32 items starting at offset 40 give count 3, first 40 and size 12.
    void ReadPrimitiveItems(int32_t index, NrbfPrimitiveType type, uint32_t length, size_t start) {
        size_t begin = _pos;
        if (size_t size = FixedSize(type)) {
            // Dividing the bytes left by the item size tests the fit without a multiplication that
            // could overflow.
            if (length > (_bytes.size() - _pos) / size)
                Fail(start, fmt::format("an array of {} {} values runs past the end of the stream ({} bytes left)",
                                        length, ToString(type), _bytes.size() - _pos));
            _pos += length * size;
        } else {
            // Char and Decimal items each take at least one byte.
            if (length > _bytes.size() - _pos)
                Fail(start,
                     fmt::format("an array of {} {} values runs past the end of the stream", length, ToString(type)));
            // Char and Decimal items vary in size, so each is read just to check it and find where
            // the items end; the returned values are dropped.
            for (uint32_t i = 0; i < length; ++i) ReadUntypedPrimitive(type);
        }
        NrbfRecord &record = At(index);
        record.itemType = NrbfBinaryType::Primitive;
        record.itemPrimitive = type;
        record.count = length;
        record.first = static_cast<uint32_t>(begin);
        record.size = static_cast<uint32_t>(_pos - begin);
    }

    int32_t ReadBinaryArray(size_t start, int32_t parent, int depth) {
        int32_t id = I32();
        size_t at = _pos;
        uint8_t kind = U8();
        // The values 0 to 5 are exactly those of NrbfArrayType, so the cast below gives a named
        // kind.
        if (kind > 5) Fail(at, fmt::format("invalid array kind {}", kind));
        NrbfGraph::BinaryArrayShape shape;
        shape.arrayType = static_cast<NrbfArrayType>(kind);
        at = _pos;
        int32_t rank = I32();
        bool rectangular =
            shape.arrayType == NrbfArrayType::Rectangular || shape.arrayType == NrbfArrayType::RectangularOffset;
        // Only the rectangular kinds may have several dimensions. The cap of 32 also keeps the
        // rank within the shape's uint8_t.
        if (rank < 1 || (!rectangular && rank != 1) || rank > 32) Fail(at, fmt::format("invalid array rank {}", rank));
        shape.rank = static_cast<uint8_t>(rank);
        auto &dimensions = _graph._dimensions;
        shape.dimensions = static_cast<uint32_t>(dimensions.size());
        uint64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            dimensions.push_back(Count("array length"));
            total *= static_cast<uint64_t>(dimensions.back());
            // Checked after each factor, so the product cannot overflow: the previous total is
            // below 2^32 and a length below 2^31. Lengths 3 and 4 give 12 items; a length of 0
            // makes the array empty.
            if (total > _bytes.size())
                Fail(start, fmt::format("an array of {} or more items cannot fit in the stream", total));
        }
        // Kinds 3 to 5 are the offset ones. Their lower bounds follow the lengths in the same
        // table, so rank 2 with lengths 3 and 4 and bounds 0 and 1 is stored as 3, 4, 0, 1. Bounds
        // may be negative, so I32 is used instead of Count.
        if (kind >= 3)
            for (int32_t i = 0; i < rank; ++i) dimensions.push_back(I32());
        at = _pos;
        auto itemType = BinaryType(U8(), at);
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
        std::string_view className;
        ReadTypeInfo(itemType, primitive, className, shape.itemLibrary);
        // The shape keeps the name as offset and size, so the view is turned back into a position
        // in the source.
        if (!className.empty()) {
            shape.classNameAt = static_cast<uint32_t>(className.data() - _bytes.data());
            shape.classNameSize = static_cast<uint32_t>(className.size());
        }
        // Only plain primitives are packed as raw bytes. An array of primitive arrays goes through
        // ReadItems, since each item is a record of its own, a reference or a null.
        bool primitiveItems = itemType == NrbfBinaryType::Primitive;
        int32_t index = NewRecord(primitiveItems ? NrbfRecord::Kind::PrimitiveArray : NrbfRecord::Kind::Array,
                                  static_cast<uint8_t>(NrbfRecordType::BinaryArray), id, start, parent);
        // The index the shape gets from the push on the next line. It must be set before the items
        // are read, as nested arrays add shapes too.
        At(index).detail = static_cast<uint32_t>(_graph._shapes.size());
        _graph._shapes.push_back(shape);
        if (primitiveItems) {
            ReadPrimitiveItems(index, primitive, static_cast<uint32_t>(total), start);
        } else {
            ReadItems(index, static_cast<uint32_t>(total), start, depth);
            At(index).itemType = itemType;
            At(index).itemPrimitive = primitive;
        }
        return index;
    }

    std::string_view _bytes;
    // Held by reference, so the limits must outlive the parser.
    const NrbfLimits &_limits;
    NrbfGraph &_graph;
    // Shorthands for the graph's own tables, not copies: whatever is added here is in the graph at
    // once.
    std::vector<NrbfRecord> &_records;
    std::vector<NrbfValue> &_values;
    // Libraries by id while the stream is read; the graph gets them as a sorted table at the end.
    std::map<int32_t, std::string_view> _libraries;
    // Class id to index in the graph's layout table, for ClassWithId records. Unlike the graph's
    // id table it also holds negative ids.
    std::unordered_map<int32_t, uint32_t> _layoutById;
    size_t _pos = 0;
    size_t _recordCount = 0;
    // Value slots still available to class members and array items; it starts at the stream's size
    // and only goes down.
    uint64_t _slotBudget = 0;
};

} // namespace detail

NrbfReadResult NrbfReader::Read(std::string_view bytes, const NrbfLimits &limits) {
    NrbfReadResult result;
    // Offsets and sizes are kept in 32 bits throughout the graph, so this check must come before
    // any parsing.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        result.error = {0, "the stream is larger than 4 GiB"};
        return result;
    }
    NrbfGraph graph;
    if (auto error = detail::NrbfParser(bytes, limits, graph).Read()) {
        result.error = std::move(*error);
        return result;
    }
    // Reached only when the whole stream was read and its references resolved; the error paths
    // above return before a partly filled graph could get into the result.
    result.graph = std::move(graph);
    return result;
}

} // namespace zemra
