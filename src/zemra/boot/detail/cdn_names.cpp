/*
 * Holds the text checks and conversions for names that come from a CDN. They work on bytes, keep
 * no state and report unsuitable input through their result. Version texts are trimmed before they
 * are judged, while the name and hash checks take their input exactly as given.
 */
#include "zemra/boot/detail/cdn_names.h"

#include "zemra/boot/detail/text.h"
#include "zemra/platform/engine/player_prefs.h"

#include <cctype>

namespace zemra::detail {

std::optional<std::string> CleanVersionText(std::string_view text) {
    // The byte-order mark goes first, because it would otherwise shield white space behind it from
    // the trim. substr shortens itself on texts under three bytes.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    text = TrimWhiteSpace(text);
    if (text.empty() || text == "." || text == ".." || HasControlCharacter(text) ||
        text.find_first_of("/?#\\") != std::string_view::npos)
        return std::nullopt;
    return std::string(text);
}

bool IsDownloadTemporary(std::string_view name) {
    // mkostemp's pattern: ".part-" and six letters or digits at the end.
    size_t at = name.rfind(".part-");
    // Twelve is the six bytes of ".part-" plus the six that follow: in "a.part-Ab12Cd" at is 1 and
    // the size 13. A name with nothing before the marker does not count.
    if (at == std::string_view::npos || at == 0 || name.size() - at != 12) return false;
    for (char c : name.substr(at + 6))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsReservedPersistentName(std::string_view name) {
    const std::string_view prefs = PlayerPrefs::FileName;
    if (name == prefs || name == IncompleteDownloadMark || name == "Archives") return true;
    if (name.substr(0, prefs.size()) == prefs) {
        std::string_view rest = name.substr(prefs.size());
        // ".tmp" must match exactly, while ".corrupt" may have more text after it. Other endings
        // fall through to the temporary-file check.
        if (rest == ".tmp" || rest.substr(0, 8) == ".corrupt") return true;
    }
    return IsDownloadTemporary(name);
}

bool HasControlCharacter(std::string_view text) {
    // Read as unsigned: where char is signed, bytes from 0x80 up would be negative and UTF-8 text
    // would count as control characters.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

bool IsMd5Hex(std::string_view text) {
    if (text.size() != 32) return false;
    for (unsigned char c : text)
        if (!std::isxdigit(c)) return false;
    return true;
}

bool SameHash(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Works byte by byte, so "é" in UTF-8 becomes "%C3%A9". A '%' is encoded too, as "%25", so a path
// must not be passed through twice.
std::string EncodePath(std::string_view path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Abbreviated(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // text[cut] is the first byte left out; while it continues a character, the cut moves back.
    // "abcéd" (6 bytes) limited to 4 is cut at 3 and gives "abc... (6 bytes)", the note coming on
    // top of the limit.
    size_t cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut; // not inside a character
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace zemra::detail
