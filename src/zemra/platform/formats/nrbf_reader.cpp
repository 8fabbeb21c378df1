/*
 * Turns a byte stream into a flat list of records in one forward pass, with no backtracking. Read
 * drives the steps in order: the header gives the root id, the top-level loop reads records until
 * the end marker, and then references and the root are checked. Containers are read by recursion:
 * a record reads its values, a value may be a record in place, and that record is appended after
 * its holder with the holder's index as parent. The steps share one read position plus budgets for
 * records and item slots, and the first failed check throws, so a caller gets either a graph or an
 * error.
 */
#include "zemra/platform/formats/nrbf_reader.h"

#include "zemra/platform/formats/utf8.h"

#include <fmt/format.h>

#include <cstring>
#include <limits>

// Sections (the Parser class holds all but the last):
//   top level        ReadHeader, ReadTopLevel, ResolveReferences (references resolve after MessageEnd)
//   bounded reads    Need, U8, I32, Raw, String, Count: every read checks the bytes left first
//   records          libraries, object records, class layouts and their member values
//   values           ReadValue, untyped primitives, array items, binary arrays
//   NrbfReader::Read the entry point: limits checked, a ReadFailure turned into the result's error

namespace zemra {

// Gives the offset in decimal and hex, so an error at byte 26 starts with "offset 26 (0x1a): ".
std::string NrbfError::Text() const { return fmt::format("offset {0} (0x{0:x}): {1}", offset, message); }

namespace {

// Thrown inside the reader only; Read() turns it into a result.
struct ReadFailure {
    NrbfError error;
};

// The highest tag with a name. Tags 18 to 20 below it have none, which is why Describe tests for
// that gap as well.
constexpr uint8_t kLastRecordType = 22;

// Serves one stream: the position and budgets are never reset. It fills containers owned by the
// caller, which must outlive it. Records are passed around by index because a nested read can
// append to _records and move its elements, so a reference into it must not be used after such a
// read.
class Parser {
public:
    Parser(std::string_view bytes, const NrbfLimits &limits, std::vector<NrbfRecord> &records,
           std::unordered_map<int32_t, int32_t> &byId, std::map<int32_t, std::string_view> &libraries,
           std::deque<NrbfClassLayout> &layouts)
        : _bytes(bytes), _limits(limits), _records(records), _byId(byId), _libraries(libraries), _layouts(layouts) {
        // Item slots are bounded by the file size: a stream cannot make us hold more items than it has bytes,
        // however long the null runs it declares.
        _slotBudget = bytes.size();
    }

    // Consumes 17 bytes: the tag and four 32-bit values. The root id is returned unchecked, since
    // no record has been read yet; Read looks it up at the end.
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

    // Stops at MessageEnd and leaves bytes after it unread. A stream that ends without that marker
    // fails in U8. References and nulls are refused here, because at this level a value has no
    // holder.
    void ReadTopLevel() {
        for (;;) {
            size_t start = _pos;
            uint8_t tag = U8();
            // ReadValue makes the same call for nested tags, so library and end records use up the
            // limit as well as objects do.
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
            ReadObjectRecord(tag, start, -1, 0);
        }
    }

    // Checks that targets exist but leaves the ids in place rather than turning them into indexes.
    // It has to run after the last record, as a reference may point to an object further on in the
    // stream.
    void ResolveReferences() {
        for (const auto &record : _records) {
            for (const auto &value : record.values) {
                if (value.kind == NrbfValue::Kind::Reference && !_byId.count(value.index))
                    Fail(record.offset,
                         fmt::format("the {} record with id {} refers to object {}, which does not exist",
                                     ToString(record.type), record.id, value.index));
            }
        }
    }

    size_t Position() const { return _pos; }

    // The noreturn attribute matters: ReadObjectRecord has switch branches that end in this call
    // with no return or break after it.
    [[noreturn]] void Fail(size_t offset, std::string message) {
        throw ReadFailure{NrbfError{offset, std::move(message)}};
    }

private:
    // Accepts the tags that ReadObjectRecord handles. The two class tags without member types are
    // included so that they reach its more specific error.
    static bool IsObjectRecord(uint8_t tag) {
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

    // Filters out unnamed tags first, so ToString gets only values that the enum defines.
    static std::string Describe(uint8_t tag) {
        if (tag > kLastRecordType || (tag >= 18 && tag <= 20)) return fmt::format("unknown record type 0x{:02x}", tag);
        return fmt::format("a {} record", ToString(static_cast<NrbfRecordType>(tag)));
    }

    // --- bounded reads -------------------------------------------------------------------------------------------

    void Need(size_t count, const char *what) {
        // The position never passes the end, so this subtraction cannot wrap, whereas adding a
        // huge count to the position could.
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
        // Copied rather than read through a pointer cast, because values in the stream have no
        // alignment.
        std::memcpy(&value, _bytes.data() + _pos, 4);
        _pos += 4;
        return static_cast<int32_t>(value); // the format is little-endian, as is every target we build for
    }
    // The size must be at most 8. Shorter values are zero-extended, not sign-extended: an Int16 of
    // -1, bytes FF FF, gives 0xFFFF, so a consumer must narrow to the stored type before using the
    // sign.
    uint64_t Raw(size_t size) {
        Need(size, "a primitive value");
        uint64_t value = 0;
        std::memcpy(&value, _bytes.data() + _pos, size);
        _pos += size;
        return value;
    }
    // Reads a length in groups of seven bits, lowest first, where the high bit means another byte
    // follows. The bytes AC 02 give 44 + (2 << 7) = 300. The result is a view into the stream, not
    // a copy.
    std::string_view String() {
        size_t start = _pos;
        uint32_t length = 0;
        for (int i = 0;; ++i) {
            uint8_t group = U8();
            // A fifth byte above 7 would make the length exceed 2^31-1 or need a sixth byte.
            if (i == 4 && group > 0x07) Fail(start, "a string length prefix exceeds 2^31-1");
            // The fifth group is shifted by 28, so its largest allowed value, 7, fills bits 28 to
            // 30 and the length stays within 31 bits. That value has no continuation bit, so the
            // loop ends there at the latest.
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
    // Reads a signed count and refuses negatives before callers cast it to an unsigned type, where
    // -1 would become a huge number. Zero is accepted.
    int32_t Count(const char *what) {
        size_t start = _pos;
        int32_t count = I32();
        if (count < 0) Fail(start, fmt::format("negative {} {}", what, count));
        return count;
    }

    void CountRecord(size_t start) {
        // The counter goes up before the test, so exactly maxRecords records pass and the next one
        // fails.
        if (++_recordCount > _limits.maxRecords) Fail(start, fmt::format("more than {} records", _limits.maxRecords));
    }
    // Must be called before storage for the items is allocated. Slots are never given back: in a
    // stream of 100 bytes, one array of 60 nulls leaves 40 slots, so a second one of 60 fails.
    void TakeSlots(uint64_t count, size_t start) {
        if (count > _slotBudget)
            Fail(start, fmt::format("{} items exceed what a stream of {} bytes can hold", count, _bytes.size()));
        _slotBudget -= count;
    }

    // --- records -------------------------------------------------------------------------------------------------

    void ReadLibrary(size_t start) {
        int32_t id = I32();
        std::string_view name = String();
        // Id 0 has to stay free because layouts use it to mean the system library.
        if (id <= 0) Fail(start, fmt::format("library id {} is not positive", id));
        if (!_libraries.emplace(id, name).second) Fail(start, fmt::format("library id {} is declared twice", id));
    }

    // Appends the record and registers its id before its contents are read. That keeps holders
    // ahead of the records nested in them and lets a member refer back to its own holder.
    int32_t NewRecord(NrbfRecord::Kind kind, uint8_t tag, int32_t id, size_t start, int32_t parent) {
        // Indexes are stored as int32_t in values, parents and the id map.
        if (_records.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            Fail(start, "too many records");
        NrbfRecord record;
        record.kind = kind;
        record.type = static_cast<NrbfRecordType>(tag);
        record.id = id;
        record.offset = start;
        record.parent = parent;
        int32_t index = static_cast<int32_t>(_records.size());
        // Negative ids are not registered and may repeat, so such a record can be reached through
        // the value that holds it but not through a reference.
        if (id > 0 && !_byId.emplace(id, index).second) Fail(start, fmt::format("object id {} is defined twice", id));
        if (id == 0) Fail(start, "object id 0 is not allowed");
        _records.push_back(std::move(record));
        return index;
    }

    // Reads the object record whose tag was just read; returns its index.
    int32_t ReadObjectRecord(uint8_t tag, size_t start, int32_t parent, int depth) {
        // Bounds the recursion through ReadValue. Top-level records have depth 0, so a limit of 2
        // allows a chain of three records, at depths 0, 1 and 2.
        if (depth > _limits.maxDepth) Fail(start, fmt::format("records nest deeper than {}", _limits.maxDepth));
        switch (static_cast<NrbfRecordType>(tag)) {
        case NrbfRecordType::ClassWithId: {
            int32_t id = I32();
            int32_t metadataId = I32();
            // The metadata id is the id of an earlier class record that carried a layout. The new
            // record points to that same layout instead of copying it.
            auto found = _layoutById.find(metadataId);
            if (found == _layoutById.end())
                Fail(start, fmt::format("ClassWithId {} names metadata {}, which was not defined", id, metadataId));
            return ReadClassValues(NewRecord(NrbfRecord::Kind::Class, tag, id, start, parent), found->second, depth);
        }
        case NrbfRecordType::SystemClassWithMembers:
        case NrbfRecordType::ClassWithMembers:
            Fail(start, "class record without member types");
        case NrbfRecordType::SystemClassWithMembersAndTypes:
        case NrbfRecordType::ClassWithMembersAndTypes:
            return ReadClassWithTypes(tag, start, parent, depth);
        case NrbfRecordType::BinaryObjectString: {
            int32_t id = I32();
            std::string_view text = String();
            int32_t index = NewRecord(NrbfRecord::Kind::String, tag, id, start, parent);
            _records[static_cast<size_t>(index)].text = text;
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
            // This reference is good only until ReadItems starts, as nested records may move the
            // vector's elements. The fields are therefore set first, and ReadItems looks the
            // record up again when it is done.
            auto &record = _records[static_cast<size_t>(index)];
            record.lengths = {length};
            record.itemType = tag == static_cast<uint8_t>(NrbfRecordType::ArraySingleString) ? NrbfBinaryType::String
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

    // Accepts 1 to 3 and 5 to 16. Null and String have enum names but are refused, because
    // ReadUntypedPrimitive has no way to read them.
    NrbfPrimitiveType PrimitiveType(uint8_t value, size_t at, bool forArray) {
        auto type = static_cast<NrbfPrimitiveType>(value);
        bool valid = value >= 1 && value <= 18 && value != 4;
        if (valid && (type == NrbfPrimitiveType::Null || type == NrbfPrimitiveType::String)) valid = false;
        if (!valid) Fail(at, fmt::format("invalid primitive type {}{}", value, forArray ? " for an array" : ""));
        return type;
    }

    // Reads the extra data that follows a type byte. Outputs that the type does not use are left
    // untouched, so callers must set defaults beforehand.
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
            // Moves the error offset past the class name, so a missing library is reported at its
            // id.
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

    // The library must already have been read at this point; a declaration later in the stream
    // does not count. ReadValue therefore accepts library records in front of a value.
    void CheckLibrary(int32_t id, size_t at) {
        if (!_libraries.count(id)) Fail(at, fmt::format("library {} is used before it is declared", id));
    }

    // Reads the parts in stream order: id, name, member names, type bytes, type details, library
    // id, then the values. Moving any of these reads would shift all that follow.
    int32_t ReadClassWithTypes(uint8_t tag, size_t start, int32_t parent, int depth) {
        NrbfClassLayout layout;
        layout.id = I32();
        layout.name = String();
        int32_t memberCount = Count("member count");
        // Each member needs at least a one-byte name prefix and a type byte.
        if (static_cast<size_t>(memberCount) > (_bytes.size() - _pos) / 2)
            Fail(start, fmt::format("member count {} cannot fit in the bytes left", memberCount));
        // The check above bounds this allocation: with 10 bytes left, at most 5 members are
        // accepted.
        layout.memberNames.reserve(static_cast<size_t>(memberCount));
        for (int32_t i = 0; i < memberCount; ++i) layout.memberNames.push_back(String());
        for (int32_t i = 0; i < memberCount; ++i) layout.memberTypes.push_back(BinaryType(U8(), _pos - 1));
        layout.memberPrimitives.resize(static_cast<size_t>(memberCount), NrbfPrimitiveType::None);
        layout.memberClassNames.resize(static_cast<size_t>(memberCount));
        layout.memberLibraries.resize(static_cast<size_t>(memberCount), 0);
        // A separate pass is needed because the type bytes of all members come first and their
        // details follow as a second run.
        for (size_t i = 0; i < static_cast<size_t>(memberCount); ++i)
            ReadTypeInfo(layout.memberTypes[i], layout.memberPrimitives[i], layout.memberClassNames[i],
                         layout.memberLibraries[i]);
        if (tag == static_cast<uint8_t>(NrbfRecordType::ClassWithMembersAndTypes)) {
            size_t at = _pos;
            layout.libraryId = I32();
            CheckLibrary(layout.libraryId, at);
        }
        // A deque keeps its elements in place when it grows at the end, so layout pointers held by
        // earlier records stay valid. A vector could move them.
        _layouts.push_back(std::move(layout));
        const NrbfClassLayout *stored = &_layouts.back();
        // Negative ids (value types written in place) may repeat; the latest layout wins.
        _layoutById[stored->id] = stored;
        // The layout is registered before the values are read, so a member can itself be a
        // ClassWithId record of this class, as in a linked list. Earlier records keep their own
        // layout pointer when an id is reused.
        return ReadClassValues(NewRecord(NrbfRecord::Kind::Class, tag, stored->id, start, parent), stored, depth);
    }

    // Gathers the values in a local vector and stores them at the end, because reading a member
    // may append records and move the one being filled.
    int32_t ReadClassValues(int32_t index, const NrbfClassLayout *layout, int depth) {
        size_t start = _records[static_cast<size_t>(index)].offset;
        size_t count = layout->memberTypes.size();
        // A ClassWithId record takes 9 bytes before its values but can name a layout with many
        // members, so the slots are charged before the vector is allocated.
        TakeSlots(count, start);
        std::vector<NrbfValue> values(count);
        for (size_t i = 0; i < count; ++i) {
            // Primitive members are bare bytes with no tag in front. Members of other types arrive
            // as tagged records and go through ReadValue.
            if (layout->memberTypes[i] == NrbfBinaryType::Primitive) {
                values[i] = ReadUntypedPrimitive(layout->memberPrimitives[i]);
                continue;
            }
            size_t at = _pos;
            int nulls = 0;
            values[i] = ReadValue(index, depth, nulls);
            // A plain ObjectNull leaves the count at 0 and passes. Both run records are refused
            // here, even for a run of one.
            if (nulls) Fail(at, "a run of nulls outside an array");
        }
        _records[static_cast<size_t>(index)].layout = layout;
        _records[static_cast<size_t>(index)].values = std::move(values);
        return index;
    }

    NrbfValue ReadUntypedPrimitive(NrbfPrimitiveType type) {
        NrbfValue value;
        value.kind = NrbfValue::Kind::Primitive;
        value.primitive = type;
        size_t at = _pos;
        if (type == NrbfPrimitiveType::Char) {
            Need(1, "a character");
            // A UTF-8 character has at most four bytes, and substr shortens the window near the
            // end of the stream.
            std::string_view window = _bytes.substr(_pos, 4);
            size_t length = 0;
            Utf8::DecodeAt(window, length);
            if (!Utf8::IsValid(window.substr(0, length))) Fail(at, "a character is not valid UTF-8");
            _pos += length;
            // Packs length and offset: a two-byte character at offset 100 becomes
            // 0x0000000200000064. The offset fits in 32 bits because Read refuses larger streams.
            value.bits = (static_cast<uint64_t>(length) << 32) | at;
        } else if (type == NrbfPrimitiveType::Decimal) {
            std::string_view text = String();
            // The offset is that of the text itself, past its length prefix: with a one-byte
            // prefix at offset 40 it is 41.
            value.bits =
                (static_cast<uint64_t>(text.size()) << 32) | static_cast<uint64_t>(text.data() - _bytes.data());
        } else {
            // The shared bits field holds the raw bytes, and the primitive type beside it tells
            // how to interpret them.
            value.bits = Raw(FixedSize(type));
        }
        return value;
    }

    // Reads one value record (after any BinaryLibrary records in front of it). A null run sets `nulls`.
    NrbfValue ReadValue(int32_t parent, int depth, int &nulls) {
        // Goes round again only after a library record; the other branches return or fail.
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
                // The target is not looked up yet, as it may still be ahead. Negative ids are
                // refused because NewRecord does not register them.
                if (id <= 0) Fail(start, fmt::format("reference to object id {}, which is not positive", id));
                value.kind = NrbfValue::Kind::Reference;
                value.index = id;
                return value;
            }
            case NrbfRecordType::ObjectNull:
                // A default NrbfValue has kind Null, so nothing needs setting.
                return value;
            case NrbfRecordType::ObjectNullMultiple256:
                nulls = U8();
                // Zero must be refused because ReadItems takes a count of 0 to mean a single value
                // and would store one null for an empty run.
                if (nulls == 0) Fail(start, "a run of zero nulls");
                return value;
            case NrbfRecordType::ObjectNullMultiple: {
                int32_t count = Count("null count");
                if (count == 0) Fail(start, "a run of zero nulls");
                nulls = count;
                return value;
            }
            // Here the type is in the stream, as the holder's declared type does not give it.
            // After that byte the value is read like a primitive member.
            case NrbfRecordType::MemberPrimitiveTyped: {
                size_t at = _pos;
                return ReadUntypedPrimitive(PrimitiveType(U8(), at, false));
            }
            default:
                break;
            }
            if (!IsObjectRecord(tag)) Fail(start, Describe(tag) + " where a value was expected");
            value.kind = NrbfValue::Kind::Record;
            // The container's index becomes the new record's parent, and this is the one place
            // where depth grows.
            value.index = ReadObjectRecord(tag, start, parent, depth + 1);
            return value;
        }
    }

    void ReadItems(int32_t index, uint32_t length, size_t start, int depth) {
        // Charged before the reserve below, so a declared length cannot claim more memory than the
        // budget allows.
        TakeSlots(length, start);
        std::vector<NrbfValue> items;
        items.reserve(length);
        while (items.size() < length) {
            size_t at = _pos;
            int nulls = 0;
            NrbfValue value = ReadValue(index, depth, nulls);
            if (nulls == 0) {
                items.push_back(value);
                continue;
            }
            // The loop condition keeps the subtraction above zero. With 2 of 5 items held, a run
            // of 3 fills the array and a run of 4 fails.
            if (static_cast<uint64_t>(nulls) > length - items.size())
                Fail(at, fmt::format("a run of {} nulls runs past the end of an array of {}", nulls, length));
            // The added items are default values, which are nulls.
            items.resize(items.size() + static_cast<size_t>(nulls));
        }
        auto &record = _records[static_cast<size_t>(index)];
        record.count = length;
        record.values = std::move(items);
    }

    // Leaves the items as raw bytes and keeps values empty, so no slots are charged and consumers
    // must decode raw by item type.
    void ReadPrimitiveItems(int32_t index, NrbfPrimitiveType type, uint32_t length, size_t start) {
        size_t begin = _pos;
        if (size_t size = FixedSize(type)) {
            // Dividing the bytes left avoids a multiplication that might overflow: 10 bytes hold
            // 10 / 4 = 2 Int32 items.
            if (length > (_bytes.size() - _pos) / size)
                Fail(start, fmt::format("an array of {} {} values runs past the end of the stream ({} bytes left)",
                                        length, ToString(type), _bytes.size() - _pos));
            _pos += length * size;
        } else {
            // Char and Decimal items each take at least one byte.
            if (length > _bytes.size() - _pos)
                Fail(start,
                     fmt::format("an array of {} {} values runs past the end of the stream", length, ToString(type)));
            // These items vary in size, so each is read to find where the array ends and to check
            // its text. The decoded values are dropped.
            for (uint32_t i = 0; i < length; ++i) ReadUntypedPrimitive(type);
        }
        auto &record = _records[static_cast<size_t>(index)];
        record.itemType = NrbfBinaryType::Primitive;
        record.itemPrimitive = type;
        record.count = length;
        // Fits a one-dimensional array. ReadBinaryArray replaces it afterwards with the real
        // dimensions.
        record.lengths = {static_cast<int32_t>(length)};
        record.raw = _bytes.substr(begin, _pos - begin);
    }

    int32_t ReadBinaryArray(size_t start, int32_t parent, int depth) {
        int32_t id = I32();
        size_t at = _pos;
        uint8_t kind = U8();
        if (kind > 5) Fail(at, fmt::format("invalid array kind {}", kind));
        auto arrayType = static_cast<NrbfArrayType>(kind);
        at = _pos;
        int32_t rank = I32();
        bool rectangular = arrayType == NrbfArrayType::Rectangular || arrayType == NrbfArrayType::RectangularOffset;
        // Only the rectangular kinds may have more than one dimension, up to 32; the others must
        // have exactly one.
        if (rank < 1 || (!rectangular && rank != 1) || rank > 32) Fail(at, fmt::format("invalid array rank {}", rank));
        std::vector<int32_t> lengths, lowerBounds;
        uint64_t total = 1;
        for (int32_t i = 0; i < rank; ++i) {
            lengths.push_back(Count("array length"));
            // Cannot overflow: the total so far is at most the stream size, below 2^32, and a
            // length is below 2^31. Testing after each factor keeps this true for the next one,
            // and lets the total be cast to uint32_t later.
            total *= static_cast<uint64_t>(lengths.back());
            if (total > _bytes.size())
                Fail(start, fmt::format("an array of {} or more items cannot fit in the stream", total));
        }
        // Kinds 3 to 5 are the offset variants, which carry one lower bound per dimension. For the
        // others lowerBounds stays empty.
        if (kind >= 3)
            for (int32_t i = 0; i < rank; ++i) lowerBounds.push_back(I32());
        at = _pos;
        auto itemType = BinaryType(U8(), at);
        NrbfPrimitiveType primitive = NrbfPrimitiveType::None;
        std::string_view className;
        int32_t library = 0;
        ReadTypeInfo(itemType, primitive, className, library);
        // Only bare primitives are kept as raw bytes. Items of type PrimitiveArray are arrays in
        // their own right and are read as tagged values.
        bool primitiveItems = itemType == NrbfBinaryType::Primitive;
        int32_t index = NewRecord(primitiveItems ? NrbfRecord::Kind::PrimitiveArray : NrbfRecord::Kind::Array,
                                  static_cast<uint8_t>(NrbfRecordType::BinaryArray), id, start, parent);
        {
            // The inner scope ends this reference before items are read, since nested records
            // could leave it dangling.
            auto &record = _records[static_cast<size_t>(index)];
            record.arrayType = arrayType;
            record.lowerBounds = lowerBounds;
            record.itemClassName = className;
            record.itemLibrary = library;
        }
        if (primitiveItems) {
            ReadPrimitiveItems(index, primitive, static_cast<uint32_t>(total), start);
        } else {
            ReadItems(index, static_cast<uint32_t>(total), start, depth);
            // ReadItems sets only the count and values, so the item type is filled in here,
            // through a fresh lookup.
            _records[static_cast<size_t>(index)].itemType = itemType;
            _records[static_cast<size_t>(index)].itemPrimitive = primitive;
        }
        // Restores the shape after the flat read: a 3 by 4 array keeps a count of 12 but has
        // lengths 3 and 4.
        _records[static_cast<size_t>(index)].lengths = lengths;
        return index;
    }

    std::string_view _bytes;
    const NrbfLimits &_limits;
    std::vector<NrbfRecord> &_records;
    std::unordered_map<int32_t, int32_t> &_byId;
    std::map<int32_t, std::string_view> &_libraries;
    std::deque<NrbfClassLayout> &_layouts;
    // Kept apart from _byId because it also holds negative ids, which that map leaves out, and
    // covers only records that carry a layout.
    std::unordered_map<int32_t, const NrbfClassLayout *> _layoutById;
    // Never exceeds the size of _bytes; the bounds checks subtract it from that size and rely on
    // this.
    size_t _pos = 0;
    size_t _recordCount = 0;
    uint64_t _slotBudget = 0;
};

} // namespace

// Reports bad input through the result instead of throwing. Only ReadFailure is caught, so other
// exceptions, such as a failed allocation, reach the caller.
NrbfReadResult NrbfReader::Read(std::string_view bytes, const NrbfLimits &limits) {
    NrbfReadResult result;
    // Text offsets are packed into 32 bits, so a longer stream could not be addressed.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        result.error = {0, "the stream is larger than 4 GiB"};
        return result;
    }
    NrbfGraph graph;
    graph._source = bytes;
    // The parser writes straight into the graph's containers. If a check fails, the partly filled
    // graph is dropped and only the error is returned.
    Parser parser(bytes, limits, graph._records, graph._byId, graph._libraries, graph._layouts);
    try {
        graph._rootId = parser.ReadHeader();
        parser.ReadTopLevel();
        parser.ResolveReferences();
        // Looked up only now, because the root may be any record in the stream. Offset 1 is where
        // the root id sits, right after the header's tag byte.
        if (!graph.Root()) parser.Fail(1, fmt::format("the root object {} does not exist", graph._rootId));
    } catch (const ReadFailure &failure) {
        result.error = failure.error;
        return result;
    }
    // Moving the graph hands over the deque's storage, so the layout pointers inside the records
    // stay valid.
    result.graph = std::move(graph);
    return result;
}

} // namespace zemra
