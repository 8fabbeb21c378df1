/*
 * Checks UTF-8 strictly and writes lengths in 7-bit groups. IsValidUtf8 steps over ASCII bytes
 * itself and leaves longer sequences to Utf8SequenceLength, whose 0 means malformed or cut-off
 * input.
 */
#include "zemra/platform/formats/detail/nrbf_text.h"

namespace zemra::detail {

size_t Utf8SequenceLength(std::string_view text) {
    if (text.empty()) return 0;
    auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    uint8_t lead = byte(0);
    if (lead < 0x80) return 1;
    size_t length;
    uint32_t value;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Indexed by sequence length. A value below its entry is overlong: C0 80 decodes to 0, but two
    // bytes must encode at least 0x80.
    static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t length = Utf8SequenceLength(text.substr(i));
        if (length == 0) return false;
        i += length;
    }
    return true;
}

void AppendLengthPrefix(std::string &out, uint32_t length) {
    // The low group goes first, with the high bit set while more follow, so 300 becomes AC 02.
    // Testing at the end lets 0 still write one byte.
    do {
        uint8_t group = length & 0x7F;
        length >>= 7;
        out.push_back(static_cast<char>(length ? group | 0x80 : group));
    } while (length);
}

} // namespace zemra::detail
