// Small file helpers of the catalog layer: whole-file reads and atomic writes (temporary file in
// the target folder, then rename). Errors come back as text naming the file; nothing throws.
#pragma once

#include <optional>
#include <string>

namespace zemra::detail {

// Writes `bytes` to `path` through "<path>.tmp-<pid>-<n>" and a rename; creates missing parent
// folders. Returns an error text, empty on success; on failure nothing is left behind.
std::string WriteFileAtomically(const std::string &path, const std::string &bytes);
// The whole file, or nullopt (with `error` set) when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string &path, std::string *error = nullptr);
// A unique temporary name next to `path`.
std::string TemporaryNameFor(const std::string &path);

} // namespace zemra::detail
