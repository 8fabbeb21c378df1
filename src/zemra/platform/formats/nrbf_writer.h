// Writes MS-NRBF records one by one: the building blocks of the merged code file and of test
// graphs (malformed ones included, so it checks nothing about the graph's shape). Strings must be
// valid UTF-8 (ZemraException "NrbfWriter: string is not valid UTF-8" otherwise). Not thread-safe.
#pragma once

#include "zemra/platform/formats/nrbf_graph.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

struct NrbfMemberSpec {
    std::string_view name;
    NrbfBinaryType type = NrbfBinaryType::Object;
    NrbfPrimitiveType primitive = NrbfPrimitiveType::None; // Primitive, PrimitiveArray
    std::string_view className;                            // SystemClass, Class
    int32_t libraryId = 0;                                 // Class
};

class NrbfWriter {
public:
    void Header(int32_t rootId, int32_t major = 1, int32_t minor = 0);
    void Library(int32_t id, std::string_view name);
    // A class record with member types; libraryId 0 writes the system form (no library id).
    void ClassWithMembersAndTypes(int32_t id, std::string_view name, const std::vector<NrbfMemberSpec> &members,
                                  int32_t libraryId = 0);
    void ClassWithId(int32_t id, int32_t metadataId);
    void ObjectString(int32_t id, std::string_view text);
    void Reference(int32_t id);
    void Null();
    void NullRun(int32_t count); // ObjectNullMultiple256 when it fits, else ObjectNullMultiple
    // A single-dimension BinaryArray of class items (SystemClass when libraryId is 0).
    void ClassArray(int32_t id, int32_t length, std::string_view itemClass, int32_t libraryId = 0);
    void ObjectArray(int32_t id, int32_t length);
    void PrimitiveArray(int32_t id, NrbfPrimitiveType type, int32_t length, std::string_view raw);
    void MessageEnd();

    // Raw pieces, for values of primitive members and for hand-made records.
    void Byte(uint8_t value) { _out.push_back(static_cast<char>(value)); }
    void Int32(int32_t value);
    void String(std::string_view text);
    void Bytes(std::string_view raw) { _out.append(raw); }

    void Reserve(size_t bytes) { _out.reserve(bytes); }
    const std::string &Output() const { return _out; }
    std::string Take() { return std::move(_out); }

private:
    void Record(NrbfRecordType type) { Byte(static_cast<uint8_t>(type)); }
    std::string _out;
};

} // namespace zemra
