/*
 * Walks bytes one UTF-8 sequence at a time, with SequenceLength judging each position for both
 * public functions. IsValidUtf8 tries a fast ASCII scan first and otherwise stops at the first
 * ill-formed sequence. ReplaceInvalidUtf8 copies good sequences as they are and steps over bad
 * ones by the subpart length it gets back.
 */
#include "zemra/data/detail/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace zemra::detail {
namespace {

// Length of the well-formed sequence at `i`, or 0 when the bytes there are ill-formed; `*subpart`
// then receives the length of the maximal subpart to replace (at least 1).
size_t SequenceLength(const unsigned char *p, size_t n, size_t *subpart) {
    // Read without a check, so `n` must be at least 1; both callers loop only while bytes remain.
    unsigned char c = p[0];
    size_t need;
    // These bounds apply to the second byte only; later bytes take the full 80 to BF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, so they fall through to the last branch as single
    // bad bytes, like stray continuation bytes.
    if (c >= 0xC2 && c <= 0xDF) {
        need = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 3;
        // A smaller second byte would be an overlong form of a shorter sequence.
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 4;
        if (c == 0xF0) lo = 0x90;
        // Anything higher would pass U+10FFFF.
        if (c == 0xF4) hi = 0x8F;
    } else {
        *subpart = 1;
        return 0;
    }
    size_t k = 1;
    for (; k < need; ++k) {
        if (k >= n) break;
        unsigned char b = p[k];
        unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) break;
    }
    // Otherwise k counts the bytes that did fit: for E2 82 41 it is 2, so E2 82 is replaced once
    // and 41 is read afresh.
    if (k == need) return need;
    *subpart = k;
    return 0;
}

bool AllAscii(const unsigned char *p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        // Tests the top bit of eight bytes at once, which works in either byte order.
        if (word & 0x8080808080808080ull) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t n = bytes.size();
    if (AllAscii(p, n)) return true;
    for (size_t i = 0; i < n;) {
        size_t subpart = 0;
        size_t len = SequenceLength(p + i, n - i, &subpart);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string ReplaceInvalidUtf8(std::string_view bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    size_t n = bytes.size();
    std::string out;
    // Only a starting size: a single bad byte grows to three.
    out.reserve(n);
    for (size_t i = 0; i < n;) {
        size_t subpart = 0;
        size_t len = SequenceLength(p + i, n - i, &subpart);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            i += subpart;
        } else {
            out.append(bytes.data() + i, len);
            i += len;
        }
    }
    return out;
}

} // namespace zemra::detail
