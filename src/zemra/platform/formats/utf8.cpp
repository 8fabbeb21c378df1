/*
 * Decodes, checks and converts text around one strict decoder, DecodeAt, which takes the allowed
 * byte ranges from Lead. Validation, clean-up and UTF-16 conversion loop over it and rely on it to
 * advance on every call. In the other direction AppendCodePoint is the single encoder, and it
 * turns values that have no UTF-8 form into U+FFFD.
 */
#include "zemra/platform/formats/utf8.h"

namespace zemra::Utf8 {

namespace {

// Bounds of the second byte for each lead byte, as in the well-formed byte sequences table of the
// Unicode standard; this is what rules out overlongs, surrogates and values past U+10FFFF.
struct LeadInfo {
    int length;
    unsigned char low;
    unsigned char high;
};

// Length 0 marks a byte that cannot start a sequence: a continuation byte, 0xC0, 0xC1, or 0xF5 and
// above. For length 1 the bounds are unused.
LeadInfo Lead(unsigned char b) {
    if (b < 0x80) return {1, 0, 0};
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

} // namespace

char32_t DecodeAt(std::string_view bytes, size_t &pos) {
    auto b0 = static_cast<unsigned char>(bytes[pos]);
    LeadInfo lead = Lead(b0);
    if (lead.length == 1) {
        ++pos;
        return b0;
    }
    if (lead.length == 0) {
        ++pos;
        return ReplacementCharacter;
    }
    // Keeps the payload bits of the lead byte: five, four or three for lengths 2, 3 and 4. E2 82
    // AC starts as 0x2, grows to 0x82 and ends as 0x20AC.
    char32_t cp = b0 & (0xFF >> (lead.length + 1));
    size_t i = pos + 1;
    for (int n = 1; n < lead.length; ++n, ++i) {
        if (i >= bytes.size()) {
            pos = i;
            return ReplacementCharacter;
        }
        auto b = static_cast<unsigned char>(bytes[i]);
        // Only the second byte has narrowed bounds; later ones take the full continuation range.
        unsigned char low = n == 1 ? lead.low : 0x80;
        unsigned char high = n == 1 ? lead.high : 0xBF;
        if (b < low || b > high) {
            // The maximal subpart ends before the offending byte, which starts the next sequence.
            pos = i;
            return ReplacementCharacter;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pos = i;
    return cp;
}

bool IsValid(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        size_t start = pos;
        char32_t cp = DecodeAt(bytes, pos);
        // U+FFFD itself is valid when it is spelled with its three bytes.
        if (cp == ReplacementCharacter && pos - start != 3) return false;
        // Three skipped bytes alone prove nothing: F0 9F 98 followed by a letter also skips three,
        // so the spelling itself is compared.
        if (cp == ReplacementCharacter && bytes.substr(start, 3) != "\xEF\xBF\xBD") return false;
    }
    return true;
}

void AppendCodePoint(std::string &out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = ReplacementCharacter;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Sanitize(std::string_view bytes) {
    if (IsValid(bytes)) return std::string(bytes);
    std::string out;
    // A single bad byte grows to the three bytes of U+FFFD, so the result can outgrow this
    // reservation and reallocate.
    out.reserve(bytes.size() + 8);
    size_t pos = 0;
    while (pos < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[pos]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++pos;
            continue;
        }
        AppendCodePoint(out, DecodeAt(bytes, pos));
    }
    return out;
}

std::u16string ToUtf16(std::string_view bytes) {
    std::u16string out;
    // Enough for the whole result: no sequence yields more units than it has bytes, four bytes
    // giving two units at most.
    out.reserve(bytes.size());
    size_t pos = 0;
    while (pos < bytes.size()) {
        char32_t cp = DecodeAt(bytes, pos);
        if (cp >= 0x10000) {
            // Splits the 20 bits left after the subtraction into a surrogate pair: U+1F600 leaves
            // 0xF600, which gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string FromUtf16(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        // A high surrogate counts only with a low one right after it; the bounds test comes first
        // so a high one at the end is not read past.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            AppendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            // Skips the low half, which would otherwise be seen again as a lone surrogate.
            ++i;
        } else {
            AppendCodePoint(out, u); // a lone surrogate becomes U+FFFD
        }
    }
    return out;
}

} // namespace zemra::Utf8
