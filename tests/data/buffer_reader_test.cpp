/*
 * Checks decoding of big-endian (the default) or little-endian bytes from a position that moves
 * forward with each successful read. Setting a position is unchecked; the range test happens when
 * something is read or skipped, and its message carries the position, the size, their sum and the
 * buffer length, which the tests compare word for word. Strings and byte lists carry a two-byte
 * length, arrays a one-byte count.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/buffer_reader.h"

#include "support/thrown.h"

#include <gtest/gtest.h>

#include <limits>

namespace zemra {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(BufferReaderTest, ReadsInt32InEitherByteOrder) {
    const Bytes big{0, 0, 1, 2}, little{2, 1, 0, 0};
    EXPECT_EQ(BufferReader(big).ReadInt32(), 258);
    EXPECT_EQ(BufferReader(little, true).ReadInt32(), 258);
}

TEST(BufferReaderTest, ReadPastTheEndThrowsAndKeepsThePosition) {
    const Bytes bytes(12);
    BufferReader reader(bytes);
    reader.SetPos(10);
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadInt32(); }), "读取（pos + size = 10 + 4 = 14）超出buffer(12)范围");
    EXPECT_EQ(reader.Pos(), 10);
    // The failed four-byte read consumed nothing, so the last two zero bytes at 10 and 11 can
    // still be read.
    EXPECT_EQ(reader.ReadUInt16(), 0);
    EXPECT_EQ(reader.Pos(), 12);
}

TEST(BufferReaderTest, NegativePositionsAndCountsAreOutOfRange) {
    const Bytes bytes(8);
    BufferReader reader(bytes);
    reader.SetPos(-1);
    // The end offset 0 lies inside the buffer, so comparing only the end would let this read
    // through; the negative start has to be refused as well.
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadUByte(); }), "读取（pos + size = -1 + 1 = 0）超出buffer(8)范围");
    reader.SetPos(4);
    EXPECT_EQ(test::ThrownMessage([&] { reader.Skip(-2); }), "读取（pos + size = 4 + -2 = 2）超出buffer(8)范围");
    EXPECT_EQ(reader.Pos(), 4);
}

TEST(BufferReaderTest, EndOffsetIsComputedWithoutWrapping) {
    const Bytes bytes(8);
    BufferReader reader(bytes);
    reader.SetPos(std::numeric_limits<int32_t>::max() - 1);
    // 2147483646 + 4 does not fit in int32_t. A wrapped sum would be negative and pass a plain
    // comparison with the length, so the sum has to be formed in a wider type.
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadInt32(); }),
              "读取（pos + size = 2147483646 + 4 = 2147483650）超出buffer(8)范围");
    reader.SetPos(std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_EQ(reader.GetRemainByteSize(), 8 - std::numeric_limits<int32_t>::max());
    reader.SetPos(std::numeric_limits<int32_t>::min());
    // 8 minus the lowest int32_t is 2147483656, too large for the result, so it is capped at the
    // int32_t maximum.
    EXPECT_EQ(reader.GetRemainByteSize(), std::numeric_limits<int32_t>::max());
}

TEST(BufferReaderTest, StringAndBytePayloadsAreRangeChecked) {
    const Bytes string{0, 5, 'a', 'b'};
    BufferReader reader(string);
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadString(); }), "读取（pos + size = 2 + 5 = 7）超出buffer(4)范围");
    reader.Reset();
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadBytes(); }), "读取（pos + size = 2 + 5 = 7）超出buffer(4)范围");
    const Bytes lengthOnly{0};
    EXPECT_EQ(test::ThrownMessage([&] { BufferReader(lengthOnly).ReadString(); }),
              "读取（pos + size = 0 + 2 = 2）超出buffer(1)范围");
}

TEST(BufferReaderTest, ReadsStringsAndBytesWithUInt16Length) {
    const Bytes bytes{0, 3, 0x61, 0x62, 0x63, 0, 0, 0, 2, 7, 9};
    BufferReader reader(bytes);
    EXPECT_EQ(reader.ReadString(), "abc");
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadBytes(), (Bytes{7, 9}));
    EXPECT_EQ(reader.GetRemainByteSize(), 0);
}

TEST(BufferReaderTest, IllFormedUtf8DecodesAsReplacementCharacters) {
    struct Case {
        Bytes payload;
        std::string text;
    };
    // The number of replacements matters: a valid but cut-off prefix collapses into one, while in
    // the surrogate and overlong cases each byte gets its own. EF BF BD is U+FFFD in UTF-8.
    const Case cases[] = {
        {{0xFF}, "\xEF\xBF\xBD"},
        {{'a', 0xE4, 0xB8}, "a\xEF\xBF\xBD"},                         // cut short: one replacement
        {{0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // surrogate
        {{0xC0, 0xAF}, "\xEF\xBF\xBD\xEF\xBF\xBD"},                   // overlong
        {{0xF0, 0x9F, 0x98, 0x80}, "😀"},
    };
    for (const auto &c : cases) {
        // The high length byte is fixed at 0, so a payload added here must stay under 256 bytes.
        Bytes bytes{0, static_cast<uint8_t>(c.payload.size())};
        bytes.insert(bytes.end(), c.payload.begin(), c.payload.end());
        EXPECT_EQ(BufferReader(bytes).ReadString(), c.text);
    }
}

TEST(BufferReaderTest, IsEndWhenAtMostOneByteIsLeft) {
    const Bytes bytes{1, 2, 3};
    BufferReader reader(bytes);
    reader.Skip(1);
    EXPECT_FALSE(reader.IsEnd());
    reader.Skip(1);
    // IsEnd does not mean empty: one byte is still left, so a loop that stops on it does not reach
    // a final single byte.
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_EQ(reader.GetRemainByteSize(), 1);
    EXPECT_EQ(test::ThrownMessage([&] { reader.Skip(2); }), "读取（pos + size = 2 + 2 = 4）超出buffer(3)范围");
}

TEST(BufferReaderTest, EmptyReaderHasNothingToRead) {
    BufferReader reader;
    EXPECT_EQ(reader.Length(), 0);
    EXPECT_TRUE(reader.IsEnd());
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadBool(); }), "读取（pos + size = 0 + 1 = 1）超出buffer(0)范围");
}

TEST(BufferReaderTest, ReadsIntegersByValueType) {
    const Bytes bytes{0xFF, 0xFF, 0xFF, 0xFE};
    struct Case {
        ValueType type;
        int64_t value;
        int32_t size;
    };
    // Big-endian reads of FF FF FF FE: one or two bytes see only ones, giving -1 or the unsigned
    // maximum, while four bytes give -2 or 4294967294.
    const Case cases[] = {
        {ValueType::UByte, 255, 1}, {ValueType::UInt16, 65535, 2}, {ValueType::UInt32, 0xFFFFFFFE, 4},
        {ValueType::SByte, -1, 1},  {ValueType::Int16, -1, 2},     {ValueType::Int32, -2, 4},
    };
    for (const auto &c : cases) {
        BufferReader reader(bytes);
        bool isSigned = c.type == ValueType::SByte || c.type == ValueType::Int16 || c.type == ValueType::Int32;
        int64_t value = isSigned ? int64_t{reader.ReadIntByType(c.type)} : int64_t{reader.ReadUIntByType(c.type)};
        EXPECT_EQ(value, c.value) << ToString(c.type);
        EXPECT_EQ(reader.Pos(), c.size);
    }
    BufferReader reader(bytes);
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadUIntByType(ValueType::Int32); }),
              "ReadUIntByType不支持此类型（Int32）读取");
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadIntByType(ValueType::String); }),
              "ReadUIntByType不支持此类型（String）读取");
    EXPECT_EQ(test::ThrownMessage([&] { reader.ReadIntByType(static_cast<ValueType>(99)); }),
              "ReadUIntByType不支持此类型（99）读取");
}

TEST(BufferReaderTest, ArrayCountIsUnsigned) {
    // As a signed byte 255 would be -1; the count must be taken as unsigned to get all 255
    // elements.
    Bytes bytes{255};
    for (int i = 0; i < 255; ++i) bytes.push_back(static_cast<uint8_t>(i));
    BufferReader reader(bytes);
    std::vector<uint8_t> values;
    reader.ReadArray1(values);
    ASSERT_EQ(values.size(), 255u);
    EXPECT_EQ(values[254], 254);
}

TEST(BufferReaderTest, ReadsArraysOfArrays) {
    // Two outer entries: one holding a single string of length 3, then one with count 0. The
    // remaining 2, 1, 7 is a flag array, where 7 also reads as true.
    const Bytes bytes{2, 1, 0, 3, 'a', 'b', 'c', 0, 2, 1, 7};
    BufferReader reader(bytes);
    std::vector<std::vector<std::string>> strings;
    reader.ReadArray2(strings);
    EXPECT_EQ(strings, (std::vector<std::vector<std::string>>{{"abc"}, {}}));
    std::vector<bool> flags;
    reader.ReadArray1(flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
}

TEST(BufferReaderTest, TruncatedArrayLeavesTheTargetAlone) {
    // The count is 3 but only two Int16 values follow; the elements read before the failure must
    // not show up in the target.
    const Bytes bytes{3, 0, 1, 0, 2};
    BufferReader reader(bytes);
    std::vector<int16_t> values{42};
    EXPECT_THROW(reader.ReadArray1(values), ZemraException);
    EXPECT_EQ(values, std::vector<int16_t>{42});
    // A byte list whose payload runs past the end leaves its target as it was too.
    const Bytes cut{0, 5, 1, 2};
    BufferReader bytesReader(cut);
    std::vector<uint8_t> target{9};
    EXPECT_THROW(bytesReader.ReadValue(target), ZemraException);
    EXPECT_EQ(target, std::vector<uint8_t>{9});
}

TEST(BufferReaderTest, ReadValueFillsEachKind) {
    const Bytes bytes{1, 0xFF, 0x3F, 0x80, 0, 0, 0, 1, 'x'};
    BufferReader reader(bytes);
    bool flag = false;
    int8_t small = 0;
    float number = 0;
    std::string text;
    reader.ReadValue(flag);
    reader.ReadValue(small);
    reader.ReadValue(number);
    reader.ReadValue(text);
    EXPECT_TRUE(flag);
    EXPECT_EQ(small, -1);
    EXPECT_EQ(number, 1.0f);
    EXPECT_EQ(text, "x");
}

} // namespace
} // namespace zemra
