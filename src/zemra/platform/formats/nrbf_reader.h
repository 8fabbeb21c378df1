// Reads an MS-NRBF stream (the published .NET binary object-graph format) into an NrbfGraph of
// plain values, checking every length against the bytes left before it allocates, resolving
// object ids and forward references after the end record, and refusing what it cannot vouch for:
// unknown records, class records without member types, duplicate ids, dangling references.
// Input is untrusted; errors come back as a result with the byte offset, never as exceptions.
// Stateless and thread-safe; the graph views the input bytes, which must outlive it.
#pragma once

#include "zemra/platform/formats/nrbf_graph.h"

#include <optional>
#include <string>
#include <string_view>

namespace zemra {

struct NrbfError {
    size_t offset = 0;
    std::string message;
    // "offset 1701 (0x6a5): unknown record type 0x7f"
    std::string Text() const;
};

struct NrbfLimits {
    // A merged code file of n images has 3n + 6 records.
    size_t maxRecords = 1 << 20;
    // Records written in place inside one another (a class in an array in a class ...).
    int maxDepth = 64;
};

struct NrbfReadResult {
    std::optional<NrbfGraph> graph;
    NrbfError error;
    bool Ok() const { return graph.has_value(); }
};

class NrbfReader {
public:
    static NrbfReadResult Read(std::string_view bytes, const NrbfLimits &limits = {});
};

} // namespace zemra
