// UTF-8 text helpers: every string in Zemra is UTF-8, so these are the only places that look at
// code points. Decoding outside bytes replaces each invalid sequence (the maximal ill-formed
// subpart) with U+FFFD and never fails; encoding text that is already valid is the identity.
// UTF-16 conversion exists for the two-byte `Char` of the binary encoding. Pure functions, any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zemra::Utf8 {

inline constexpr char32_t ReplacementCharacter = 0xFFFD;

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
