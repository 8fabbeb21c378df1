/*
 * Finds a font's family name by walking the sfnt table directory to the name table and scanning
 * its records for name id 1. The first non-empty UTF-16 name wins at once, while a Macintosh name
 * is only held as a fallback until the records run out. Counts and offsets are checked against the
 * bytes before Be reads there, since Be itself checks nothing.
 */
#include "zemra/platform/catalog/font.h"

#include <cstdint>
#include <cstring>

namespace zemra {
namespace {

// Big-endian, as sfnt stores its numbers: bytes 01 02 with n = 2 give 0x0102. The caller
// guarantees that pos + n lies within the view and that n is at most 4.
uint32_t Be(std::string_view b, size_t pos, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | uint8_t(b[pos + i]);
    return v;
}

// Each byte after the first carries six bits: 0xE9 becomes C3 A9, from 0xE9 >> 6 = 3 and 0xE9 &
// 0x3F = 0x29.
void AppendUtf8(std::string &out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string FromUtf16Be(std::string_view s) {
    std::string out;
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        uint32_t u = Be(s, i, 2);
        // A high surrogate is joined only with a low one right after it: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < s.size()) {
            uint32_t lo = Be(s, i + 2, 2);
            if (lo >= 0xDC00 && lo < 0xE000) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A surrogate without its partner becomes U+FFFD, since UTF-8 has no encoding for it.
        AppendUtf8(out, (u >= 0xD800 && u < 0xE000) ? 0xFFFD : u);
    }
    return out;
}

} // namespace

std::shared_ptr<Asset> Font::Decode(const AssetDecodeContext &ctx, std::string *error) {
    auto fail = [&](const std::string &why) {
        if (error) *error = "Bad Font asset " + ctx.name + ": " + why;
        return nullptr;
    };
    std::string_view b = ctx.bytes;
    if (b.size() < 12) return fail("not a font file");
    uint32_t version = Be(b, 0, 4);
    if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */)
        return fail("not a TrueType or OpenType font");
    uint32_t numTables = Be(b, 4, 2);
    if (12 + size_t(numTables) * 16 > b.size()) return fail("table directory is cut short");
    for (uint32_t t = 0; t < numTables; ++t) {
        size_t rec = 12 + size_t(t) * 16;
        if (b.substr(rec, 4) != "name") continue;
        uint32_t offset = Be(b, rec + 8, 4), length = Be(b, rec + 12, 4);
        // Written as a subtraction because offset + length could wrap in 32 bits. The 6 bytes are
        // the table's own header, read next.
        if (offset > b.size() || length > b.size() - offset || length < 6) return fail("name table out of bounds");
        std::string_view name = b.substr(offset, length);
        uint32_t count = Be(name, 2, 2), strings = Be(name, 4, 2);
        if (6 + size_t(count) * 12 > name.size()) return fail("name records are cut short");
        std::string mac;
        for (uint32_t i = 0; i < count; ++i) {
            size_t r = 6 + size_t(i) * 12;
            uint32_t platform = Be(name, r, 2), nameId = Be(name, r + 6, 2);
            uint32_t len = Be(name, r + 8, 2), off = Be(name, r + 10, 2);
            if (nameId != 1) continue;
            if (size_t(strings) + off + len > name.size()) return fail("family name out of bounds");
            std::string_view text = name.substr(strings + off, len);
            if (platform == 3 || platform == 0) {
                std::string family = FromUtf16Be(text);
                if (!family.empty()) {
                    auto font = std::make_shared<Font>(family, std::string(b));
                    font->SetName(ctx.name);
                    return font;
                }
            } else if (platform == 1 && mac.empty()) {
                // Only ASCII is carried over from the Macintosh bytes; each higher byte becomes
                // U+FFFD.
                for (char c : text) AppendUtf8(mac, uint8_t(c) < 0x80 ? uint8_t(c) : 0xFFFD);
            }
        }
        if (!mac.empty()) {
            auto font = std::make_shared<Font>(mac, std::string(b));
            font->SetName(ctx.name);
            return font;
        }
        return fail("no family name");
    }
    return fail("no name table");
}

} // namespace zemra
