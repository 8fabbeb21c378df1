// What the first stage checks and builds from names and texts a CDN sends: the version texts,
// the persistent names the runtime keeps for itself in the data folder, the stage's own
// temporary files, list hashes, and addresses with each path segment percent-encoded.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zemra::detail {

// The mark the catalog stage keeps in the data folder while a bundle download is incomplete.
inline constexpr const char *IncompleteDownloadMark = "catalog-download.incomplete";

// A version text without a byte-order mark and surrounding white space; nullopt when it is empty
// or holds '/', '?', '#', '\', a control character, or is "." or "..".
std::optional<std::string> CleanVersionText(std::string_view text);
// True for a persistent name (the last segment of a listed name) the runtime writes itself: the
// preferences file and its temporary and set-aside copies, the archives folder, the catalog
// stage's mark, and download temporaries ("<name>.part-XXXXXX").
bool IsReservedPersistentName(std::string_view name);
bool IsDownloadTemporary(std::string_view name);
bool HasControlCharacter(std::string_view text);
// 32 hex digits, either case.
bool IsMd5Hex(std::string_view text);
bool SameHash(std::string_view a, std::string_view b); // ignoring case
// Each '/'-separated segment percent-encoded (everything but letters, digits and "-._~").
std::string EncodePath(std::string_view path);
// At most `bytes` bytes of `text`, cut at a character boundary, with the full size noted when cut.
std::string Abbreviated(std::string_view text, size_t bytes);

} // namespace zemra::detail
