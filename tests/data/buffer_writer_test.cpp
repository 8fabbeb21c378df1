/*
 * Checks encoding of values into a growable buffer and, in the last test, that BufferReader gets
 * the same values back in both byte orders. The write position doubles as the length of the
 * result: GetBytes returns what lies before it, so moving it back shortens the output. Beside the
 * bytes the writer keeps a string table; WriteIndexString stores two-byte indexes into it and
 * WriteStringList emits the table itself. String lengths and table sizes that do not fit raise
 * ZemraException instead of being cut.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/buffer_reader.h"
#include "zemra/data/buffer_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zemra {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs one write on a fresh writer and returns only the bytes before its position, so the 64-byte
// capacity does not show in the result.
template <typename Write> Bytes Written(Write write, bool littleEndian = false) {
    BufferWriter writer(64, littleEndian);
    write(writer);
    return writer.GetBytes();
}

TEST(BufferWriterTest, WritesIntegersInEitherByteOrder) {
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteInt32(258); }), (Bytes{0, 0, 1, 2}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteInt32(258); }, true), (Bytes{2, 1, 0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteInt64(0x0102030405060708); }), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteInt64(0x0102030405060708); }, true),
              (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteChar(u'中'); }), (Bytes{0x4E, 0x2D}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteSValue(-2); }), (Bytes{0xFE}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteBool(true); }), (Bytes{1}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteFloat(1.0f); }), (Bytes{0x3F, 0x80, 0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteDouble(-2.0); }), (Bytes{0xC0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteValueType(ValueType::Array2); }), (Bytes{12}));
}

TEST(BufferWriterTest, WritesStringsWithTheirUtf8Length) {
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteString("abc"); }), (Bytes{0, 3, 0x61, 0x62, 0x63}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteString(""); }), (Bytes{0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteString("中"); }), (Bytes{0, 3, 0xE4, 0xB8, 0xAD}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteValue("ab"); }), (Bytes{0, 2, 0x61, 0x62}));
}

TEST(BufferWriterTest, IllFormedUtf8IsWrittenAsReplacementCharacter) {
    // The single bad byte FF becomes three bytes, so the length prefix counts 1 + 3 = 4, after
    // replacement and not before.
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteString("a\xFF"); }), (Bytes{0, 4, 0x61, 0xEF, 0xBF, 0xBD}));
}

TEST(BufferWriterTest, StringLongerThan65535BytesThrowsInsteadOfTruncatingItsLength) {
    BufferWriter writer;
    writer.WriteString(std::string(65535, 'x'));
    EXPECT_EQ(writer.Pos(), 65537);
    EXPECT_THROW(writer.WriteString(std::string(65536, 'x')), ZemraException);
    // The position has not moved, so the refused string leaves no stray prefix in the output.
    EXPECT_EQ(writer.Pos(), 65537);
}

TEST(BufferWriterTest, WritesColorsPackedRedFirstAsInt32) {
    struct Case {
        Color color;
        Bytes bigEndian;
    };
    // Each channel is clamped to 0..1, with NaN as 0, scaled by 255 and rounded. Red lands in the
    // lowest byte of the Int32, so it comes last in big-endian output and first in little-endian;
    // 0.2 green gives 51 in the second-lowest byte.
    const Case cases[] = {
        {{1, 0, 0, 0}, {0, 0, 0, 0xFF}},          {{0, 0, 0, 1}, {0xFF, 0, 0, 0}},
        {{0.5f, 0, 0, 0}, {0, 0, 0, 128}}, // 127.5 rounds to even
        {{1.5f, -1, 0, 0}, {0, 0, 0, 255}},       {{0, 0.2f, 0, 0}, {0, 0, 51, 0}},
        {{std::nanf(""), 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Written([&](BufferWriter &w) { w.WriteColor(c.color); }), c.bigEndian);
    }
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteColor({1, 0, 0, 0}); }, true), (Bytes{0xFF, 0, 0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteColor32({1, 2, 3, 4}); }), (Bytes{4, 3, 2, 1}));
}

TEST(BufferWriterTest, WritesVectorsAsFloats) {
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteValue(Vec2{1, -2}); }), (Bytes{0x3F, 0x80, 0, 0, 0xC0, 0, 0, 0}));
    EXPECT_EQ(Written([](BufferWriter &w) { w.WriteVec3({0, 0, 1}); }).size(), 12u);
}

TEST(BufferWriterTest, ByteArraysCarryAnInt32LengthUnlessRaw) {
    const Bytes payload{9, 8};
    // The count is four bytes here, 0 0 0 2, whereas ReadBytes in BufferReader takes a two-byte
    // length, so the two are not a matching pair.
    EXPECT_EQ(Written([&](BufferWriter &w) { w.WriteValue(payload); }), (Bytes{0, 0, 0, 2, 9, 8}));
    EXPECT_EQ(Written([&](BufferWriter &w) { w.WriteBytes(payload, false); }), payload);
    EXPECT_EQ(Written([&](BufferWriter &w) {
                  w.WriteUByte(1);
                  w.Append(payload);
              }),
              (Bytes{1, 9, 8}));
}

TEST(BufferWriterTest, PreAppendPutsBytesInFront) {
    for (int capacity : {64, 3}) { // fits, and needs an exact reallocation
        BufferWriter writer(capacity);
        writer.WriteUByte(1);
        writer.WriteUByte(2);
        writer.PreAppend(Bytes{7, 8});
        EXPECT_EQ(writer.GetBytes(), (Bytes{7, 8, 1, 2}));
        EXPECT_EQ(writer.Pos(), 4);
        // Two bytes in front of two need four. With capacity 3 that allocates exactly 4, not the 6
        // that doubling would give.
        EXPECT_EQ(writer.Capacity(), capacity == 3 ? 4 : 64);
    }
}

TEST(BufferWriterTest, GrowsByDoublingAndIgnoresPositionsPastCapacity) {
    BufferWriter writer(64);
    for (int i = 0; i < 65; ++i) writer.WriteUByte(static_cast<uint8_t>(i));
    EXPECT_EQ(writer.Capacity(), 128);
    writer.SetPos(200);
    // Positions outside the capacity are ignored without an exception, so a caller has to check
    // Pos to learn whether the move took place.
    EXPECT_EQ(writer.Pos(), 65);
    writer.SetPos(-1);
    EXPECT_EQ(writer.Pos(), 65);
    writer.SetPos(10);
    EXPECT_EQ(writer.Pos(), 10);
    EXPECT_EQ(writer.GetBytes().size(), 10u);
}

TEST(BufferWriterTest, ASmallCapacityDoublesFromItself) {
    BufferWriter writer(4);
    writer.WriteInt32(1);
    writer.WriteUByte(2);
    EXPECT_EQ(writer.Capacity(), 8);
    writer.SetPos(10); // past the capacity: ignored
    EXPECT_EQ(writer.Pos(), 5);
}

TEST(BufferWriterTest, ZeroCapacityGrowsFromAMinimum) {
    // Doubling 0 stays 0, so growth needs a minimum step. The writes take 8 bytes plus 2 + 5 for
    // the string, 15 in all.
    BufferWriter writer(0);
    writer.WriteInt64(1);
    writer.WriteString("hello");
    EXPECT_GE(writer.Capacity(), 15);
    EXPECT_EQ(writer.GetBytes().size(), 15u);
    EXPECT_THROW(BufferWriter(-1), ZemraException);
}

TEST(BufferWriterTest, StringTableKeepsFirstIndexOfEachString) {
    BufferWriter writer;
    EXPECT_EQ(writer.AddString("a"), 0);
    EXPECT_EQ(writer.AddString("b"), 1);
    EXPECT_EQ(writer.AddString("a"), 0);
    EXPECT_EQ(writer.GetStrings().size(), 2u);
    writer.WriteIndexString("b");
    // An unknown string is added on the fly: c gets index 2 after a and b.
    writer.WriteIndexString("c");
    EXPECT_EQ(writer.GetBytes(), (Bytes{0, 1, 0, 2}));
    // An empty list leaves the table as it was; the non-empty one below replaces it.
    writer.SetStrings({});
    EXPECT_EQ(writer.GetStrings().size(), 3u);
    writer.SetStrings({"x"});
    EXPECT_EQ(writer.GetStrings(), std::vector<std::string>{"x"});
}

TEST(BufferWriterTest, StringListIsZeroOrOneCountAndStrings) {
    BufferWriter empty;
    EXPECT_EQ(empty.WriteStringList().GetBytes(), Bytes{0});
    BufferWriter writer;
    writer.AddString("a");
    writer.AddString("中");
    // The leading 1 marks a table that is present, 0 2 is its count, then each string follows with
    // its own UTF-8 length. Without strings the lone 0 byte is everything.
    EXPECT_EQ(writer.WriteStringList().GetBytes(), (Bytes{1, 0, 2, 0, 1, 'a', 0, 3, 0xE4, 0xB8, 0xAD}));
}

TEST(BufferWriterTest, StringTablePast65535EntriesThrows) {
    BufferWriter writer;
    // Indexes run from 0 to 65534, so the table is full: looking up a known string still works,
    // adding a new one does not.
    std::vector<std::string> strings(65535);
    for (size_t i = 0; i < strings.size(); ++i) strings[i] = std::to_string(i);
    writer.SetStrings(strings);
    EXPECT_EQ(writer.AddString("65534"), 65534);
    EXPECT_THROW(writer.AddString("new"), ZemraException);
    // GetStrings hands out the table itself, so this push bypasses the check in AddString, and
    // WriteStringList has to check the size, now 65536, on its own.
    writer.GetStrings().push_back("one too many");
    EXPECT_THROW(writer.WriteStringList(), ZemraException);
}

// Every value kind the reader knows, written by the writer and read back, in both byte orders.
TEST(BufferWriterTest, EveryValueKindRoundTrips) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (bool littleEndian : {false, true}) {
        // Starting from capacity 0 makes the writes go through buffer growth as well.
        BufferWriter w(0, littleEndian);
        w.WriteBool(true);
        w.WriteBool(false);
        w.WriteUByte(255);
        w.WriteSByte(-128);
        w.WriteChar(u'\xFFFF');
        w.WriteInt16(std::numeric_limits<int16_t>::min());
        w.WriteUInt16(65535);
        w.WriteInt32(std::numeric_limits<int32_t>::min());
        w.WriteInt32(std::numeric_limits<int32_t>::max());
        w.WriteUInt32(std::numeric_limits<uint32_t>::max());
        w.WriteInt64(std::numeric_limits<int64_t>::min());
        w.WriteUInt64(std::numeric_limits<uint64_t>::max());
        w.WriteFloat(nan);
        w.WriteFloat(-inf);
        w.WriteFloat(std::numeric_limits<float>::denorm_min());
        w.WriteDouble(std::numeric_limits<double>::infinity());
        w.WriteDouble(-0.0);
        w.WriteString("");
        w.WriteString("配置 ✓ 😀");
        w.WriteValueType(ValueType::Size);
        auto bytes = w.GetBytes();

        BufferReader r(bytes, littleEndian);
        EXPECT_TRUE(r.ReadBool());
        EXPECT_FALSE(r.ReadBool());
        EXPECT_EQ(r.ReadUByte(), 255);
        EXPECT_EQ(r.ReadSByte(), -128);
        EXPECT_EQ(r.ReadChar(), u'\xFFFF');
        EXPECT_EQ(r.ReadInt16(), std::numeric_limits<int16_t>::min());
        EXPECT_EQ(r.ReadUInt16(), 65535);
        EXPECT_EQ(r.ReadInt32(), std::numeric_limits<int32_t>::min());
        EXPECT_EQ(r.ReadInt32(), std::numeric_limits<int32_t>::max());
        EXPECT_EQ(r.ReadUInt32(), std::numeric_limits<uint32_t>::max());
        EXPECT_EQ(r.ReadInt64(), std::numeric_limits<int64_t>::min());
        EXPECT_EQ(r.ReadUInt64(), std::numeric_limits<uint64_t>::max());
        // NaN never compares equal, even to itself, so it needs isnan.
        EXPECT_TRUE(std::isnan(r.ReadFloat()));
        EXPECT_EQ(r.ReadFloat(), -inf);
        EXPECT_EQ(r.ReadFloat(), std::numeric_limits<float>::denorm_min());
        EXPECT_EQ(r.ReadDouble(), std::numeric_limits<double>::infinity());
        // -0.0 == 0.0 holds, so only the sign bit shows that the value survived.
        EXPECT_TRUE(std::signbit(r.ReadDouble()));
        EXPECT_EQ(r.ReadString(), "");
        EXPECT_EQ(r.ReadString(), "配置 ✓ 😀");
        EXPECT_EQ(r.ReadType(), ValueType::Size);
        EXPECT_EQ(r.GetRemainByteSize(), 0);
    }
}

} // namespace
} // namespace zemra
