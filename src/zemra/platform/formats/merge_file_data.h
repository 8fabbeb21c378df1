// The merged code file (`core.bytes`): a `MergeFileData` whose `data` maps code image names to
// image bytes, stored as an MS-NRBF object graph. Reading walks the graph's plain values (the root
// class may carry a namespace, the library name is never checked) and keeps the stored order,
// which is the load order; images are views into the file's bytes, never copied. Writing produces
// what the .NET serializer writes for the same dictionary, byte for byte. Errors come back in the
// result (with the byte offset); only misuse of the writer throws. Main thread or any one thread.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/platform/formats/nrbf_reader.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zemra {

// What the code stage reports when the file holds something else than a MergeFileData.
inline constexpr std::string_view kMergeFileDataIsNull = "mergeFileData is null";

struct MergeFileWriteSettings {
    // Display name of the library that defines MergeFileData on the reading side.
    std::string libraryName = "Zemra.Boot, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
};

enum class MergeFileStatus {
    Ok,
    Unreadable,       // the file could not be read
    Malformed,        // not a valid stream, or a dictionary that breaks its rules
    NotMergeFileData, // a valid stream whose root is something else
    HashMismatch,     // the file is not the one expected (its MD5 differs)
};

struct MergeFileReadResult;

class MergeFileData {
public:
    // Image name -> image bytes, in stored order.
    OrderedMap<std::string, std::string_view> data;

    // Reads bytes that the caller keeps alive as long as `data` is used.
    static MergeFileReadResult Read(std::string_view bytes);
    // Reads a whole file; the result owns its bytes. With an expected MD5 (lower-case hex), a file
    // whose digest differs is refused before it is parsed.
    static MergeFileReadResult ReadFile(const std::filesystem::path &path, std::string_view expectedMd5 = {});
    std::string Write(const MergeFileWriteSettings &settings = {}) const;

private:
    std::shared_ptr<const char[]> _storage;
};

struct MergeFileReadResult {
    MergeFileStatus status = MergeFileStatus::Ok;
    std::string error; // with the byte offset where there is one
    std::optional<MergeFileData> file;
    bool Ok() const { return status == MergeFileStatus::Ok; }
};

// Reads a `Dictionary<string, byte[]>` record of a graph into `out`, in stored order. Returns the
// error, or nothing on success.
std::optional<NrbfError> ReadBytesDictionary(const NrbfGraph &graph, const NrbfRecord &dictionary,
                                             OrderedMap<std::string, std::string_view> &out);

// The bucket count .NET's Dictionary has after `count` insertions into an empty one.
int32_t DictionaryHashSize(int32_t count);

} // namespace zemra
