// UTF-8 text helpers: every string in Zemra is UTF-8, so these are the only places that look at
// code points. Decoding outside bytes replaces each invalid sequence (the maximal ill-formed
// subpart) with U+FFFD and never fails; encoding text that is already valid is the identity.
// UTF-16 conversion exists for the two-byte `Char` of the binary encoding. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace zemra::Utf8 {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

// True when every byte is below 0x80 (ASCII is valid UTF-8): the quick test before IsValid, since
// most text is ASCII. Whole words, the last one overlapping, so short strings cost two or three loads.
inline bool IsAscii(std::string_view bytes) {
    const char *p = bytes.data();
    const size_t n = bytes.size();
    uint64_t high = 0;
    if (n >= 8) {
        uint64_t word;
        for (size_t i = 0; i + 8 < n; i += 8) {
            std::memcpy(&word, p + i, 8);
            high |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        high |= word;
    } else if (n >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        high = head | tail;
    } else {
        for (size_t i = 0; i < n; ++i) high |= static_cast<uint8_t>(p[i]);
    }
    return (high & 0x8080808080808080ull) == 0;
}
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValid(std::string_view bytes);
// The bytes with every ill-formed sequence replaced by U+FFFD; valid input comes back unchanged.
std::string Sanitize(std::string_view bytes);
// Appends the UTF-8 form of a code point; surrogates and values above U+10FFFF append U+FFFD.
void AppendCodePoint(std::string &out, char32_t codePoint);

// Decodes one code point at `pos` and advances `pos` past it (by at least one byte). Ill-formed
// input yields U+FFFD and skips its maximal ill-formed subpart. `pos` must be below bytes.size().
char32_t DecodeAt(std::string_view bytes, size_t &pos);

// UTF-16 conversion. Lone surrogates in UTF-16 become U+FFFD; ill-formed UTF-8 becomes U+FFFD.
std::u16string ToUtf16(std::string_view bytes);
std::string FromUtf16(std::u16string_view units);

} // namespace zemra::Utf8
