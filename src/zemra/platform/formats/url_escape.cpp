/*
 * Copies a URL byte by byte in one pass, replacing each byte that may not stand as written with
 * its percent escape.
 */
#include "zemra/platform/formats/url_escape.h"

namespace zemra {
namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Unreserved and reserved characters of a URI: everything else is escaped.
bool IsAllowed(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return c != 0 && std::string_view("-._~:/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

} // namespace

std::string EscapeUrl(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (size_t i = 0; i < url.size(); ++i) {
        auto c = static_cast<unsigned char>(url[i]);
        // Only the "%" is decided here; its two digits pass as allowed characters on the next
        // rounds. A cut-off "%4" at the end becomes "%254".
        bool existingEscape = c == '%' && i + 2 < url.size() && IsHex(url[i + 1]) && IsHex(url[i + 2]);
        if (IsAllowed(c) || existingEscape) {
            out += static_cast<char>(c);
            continue;
        }
        out += '%';
        // High half first: a blank, 0x20, becomes "%20".
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

} // namespace zemra
