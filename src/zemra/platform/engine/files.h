// File and folder access for the package, the persistent folder and the caches, plus the path and
// file:// URL helpers the system builds its addresses with. Paths use "/". Failures throw
// ZemraException whose message names the path and the reason ("Could not read file '<path>': No
// such file or directory"), so callers that log "... 异常：" + message show something useful.
// Whole-file writes are atomic: a temporary file beside the target, fsync, rename; a crash leaves
// either the old content or the new, never a mix. Main thread only; every call finishes inside it.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

namespace Files {
// True for an existing regular file (or a link to one); false for folders and missing paths.
bool Exists(const std::string &path);
bool DirectoryExists(const std::string &path);

std::vector<uint8_t> ReadAllBytes(const std::string &path);
// The file's bytes as UTF-8 text; a leading UTF-8 byte-order mark is dropped.
std::string ReadAllText(const std::string &path);
// A binary stream over the file, closed when the stream is destroyed.
std::unique_ptr<std::istream> OpenRead(const std::string &path);

// Atomic whole-file writes (see above). The folder must exist; text is written as given
// (UTF-8, no byte-order mark).
void WriteAllBytes(const std::string &path, std::span<const uint8_t> bytes);
void WriteAllText(const std::string &path, std::string_view text);
// Deleting a missing file does nothing; deleting a folder with this call throws.
void Delete(const std::string &path);
// Creates the folder and its missing parents; an existing folder is fine.
void CreateDirectory(const std::string &path);
// Removes the folder and everything under it; a missing folder does nothing.
void DeleteDirectory(const std::string &path);

// Paths of the regular files under `folder`, relative to it with "/" separators, sorted by
// byte value (so the order does not depend on the file system). Throws for a missing folder.
std::vector<std::string> ListFiles(const std::string &folder, bool recursive = false);
// Names of the direct sub-folders, sorted.
std::vector<std::string> ListDirectories(const std::string &folder);

// Text after the last "/" (the whole path when there is none; "" for "a/").
std::string GetFileName(std::string_view path);
// Text before the last "/" ("" when there is none; "/" for a file directly under the root).
std::string GetDirectoryName(std::string_view path);
// folder + "/" + relative, after checking that `relative` stays inside `folder`: an empty name,
// an absolute path, a ".." segment or a NUL byte throws ZemraException("Unsafe file name '<name>'").
// Use it for every name that comes from a list, a server or a stored file.
std::string JoinUnder(const std::string &folder, std::string_view relative);

// "file://" + the absolute path, unescaped ("/data/my game" -> "file:///data/my game"): the form
// the system builds its package addresses in (protocol + path) and the one the web layer reads
// back. A relative path is made absolute against the working folder; "" gives "".
std::string ToFileUrl(const std::string &path);
} // namespace Files

} // namespace zemra
