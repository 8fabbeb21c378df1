#include "zemra/platform/formats/utf8.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(Utf8Test, ValidTextIsUnchanged) {
    // The last sample is U+FFFD itself, which is valid input and not a sign of damage.
    for (std::string text : {"", "abc", "中文测试", "\xF0\x9F\x98\x80 smile", "\xEF\xBF\xBD"}) {
        EXPECT_TRUE(Utf8::IsValid(text)) << text;
        EXPECT_EQ(Utf8::Sanitize(text), text);
    }
}

// The quick test reads whole words, the last one overlapping: every length and every position of
// a high byte must still be seen.
TEST(Utf8Test, IsAsciiSeesAHighByteAtAnyPositionOfAnyLength) {
    for (size_t n = 0; n <= 20; ++n) {
        std::string text(n, 'a');
        EXPECT_TRUE(Utf8::IsAscii(text)) << n;
        for (size_t at = 0; at < n; ++at) {
            std::string high = text;
            high[at] = '\x80';
            EXPECT_FALSE(Utf8::IsAscii(high)) << n << " " << at;
        }
    }
    EXPECT_FALSE(Utf8::IsAscii("中文"));
}

TEST(Utf8Test, IllFormedSequencesBecomeReplacementCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string input, expected;
    } cases[] = {
        {"a\xFF"
         "b",
         "a" + r + "b"},                     // byte that never starts a sequence
        {"\xC0\xAF", r + r},                 // overlong form of '/'
        {"\xED\xA0\x80", r + r + r},         // encoded surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
        {"\xE4\xB8", r},                     // truncated at the end: one maximal subpart
        {"\xE4\xB8x", r + "x"},              // truncated before an ASCII byte
        {"\x80\x80", r + r},                 // lone continuation bytes
        {"\xF0\x9F\x98", r},                 // truncated four-byte sequence
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(Utf8::IsValid(c.input));
        EXPECT_EQ(Utf8::Sanitize(c.input), c.expected);
        // Repaired text must be valid, so a second repair has nothing left to change.
        EXPECT_TRUE(Utf8::IsValid(Utf8::Sanitize(c.input)));
    }
}

TEST(Utf8Test, Utf16RoundTripAndLoneSurrogates) {
    std::string text = "A中\xF0\x9F\x98\x80";
    std::u16string units = Utf8::ToUtf16(text);
    // U+1F600 lies above U+FFFF and needs two units: 0x1F600 - 0x10000 = 0xF600, whose upper ten
    // bits give D83D and lower ten DE00.
    EXPECT_EQ(units, (std::u16string{u'A', u'中', char16_t(0xD83D), char16_t(0xDE00)}));
    EXPECT_EQ(Utf8::FromUtf16(units), text);
    // Only the lone surrogate is replaced; the "x" after it survives.
    EXPECT_EQ(Utf8::FromUtf16(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");
    EXPECT_EQ(Utf8::FromUtf16(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

TEST(Utf8Test, AppendCodePointRejectsSurrogatesAndOutOfRange) {
    std::string out;
    Utf8::AppendCodePoint(out, 0x24);
    Utf8::AppendCodePoint(out, 0x20AC);
    // A surrogate and a value past U+10FFFF each append U+FFFD, so bad input is not silently
    // dropped.
    Utf8::AppendCodePoint(out, 0xD800);
    Utf8::AppendCodePoint(out, 0x110000);
    EXPECT_EQ(out, "$\xE2\x82\xAC\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
} // namespace zemra
