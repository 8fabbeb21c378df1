/*
 * Pins how fixed-width bit sets behave at their edges: writes go through Add, AddBits and the
 * indexer, reads through Bits, Bits64 and enumeration. Positions turns a field into an ascending
 * list, so tests can compare contents without working out the mask. Enumerators are one-shot;
 * another pass needs a new one.
 */
#include "zemra/core/zemra_exception.h"
#include "zemra/data/bit_field.h"

#include <gtest/gtest.h>

#include <vector>

namespace zemra {
namespace {

template <typename Field> std::vector<int32_t> Positions(const Field &field) {
    std::vector<int32_t> positions;
    auto e = field.GetEnumerator();
    while (e.MoveNext()) positions.push_back(e.Current());
    return positions;
}

TEST(BitFieldTest, Field64CoversAllSixtyFourPositions) {
    BitField64 field;
    field.Add(31);
    // The one must be 64 bits wide before shifting; an int shifted by 31 would not give the
    // unsigned value compared here.
    EXPECT_EQ(field.Bits(), uint64_t{1} << 31);
    field.Add(63);
    EXPECT_TRUE(field[63]);
    EXPECT_EQ(Positions(field), (std::vector<int32_t>{31, 63}));
}

TEST(BitFieldTest, EnumeratesSetBitsAscending) {
    BitField field;
    field[30] = true;
    field.Add(4);
    field.Add(1);
    EXPECT_EQ(Positions(field), (std::vector<int32_t>{1, 4, 30}));
    std::vector<int32_t> ranged;
    for (int32_t i : field) ranged.push_back(i);
    EXPECT_EQ(ranged, Positions(field));
    EXPECT_TRUE(Positions(BitField16()).empty());
}

TEST(BitFieldTest, IndexerWritesAndClears) {
    BitField8 field;
    field[2] = true;
    field[5] = true;
    field[2] = false;
    EXPECT_FALSE(field[2]);
    EXPECT_EQ(field.Bits(), 0x20);
    field.Clear();
    EXPECT_EQ(field.Bits64(), 0u);
}

TEST(BitFieldTest, MasksLoseBitsBeyondTheWidthAndOutOfRangePositionsAreIgnored) {
    BitField8 small;
    // Nine ones go in and the ninth is cut off, leaving 0xFF.
    small.AddBits(0x1FF);
    EXPECT_EQ(small.Bits(), 0xFF);
    BitField16 field;
    field.Add(16);
    field.Add(-1);
    // Position 64 must be dropped, not wrapped: 64 modulo 16 is 0 and would set bit 0.
    field[64] = true;
    EXPECT_EQ(field.Bits(), 0);
    EXPECT_FALSE(field[40]);
    BitField64 wide;
    wide.Add(64);
    EXPECT_EQ(wide.Bits(), 0u);
}

TEST(BitFieldTest, EnumerationCannotBeReset) {
    BitField field;
    field.Add(3);
    auto e = field.GetEnumerator();
    EXPECT_TRUE(e.MoveNext());
    EXPECT_FALSE(e.MoveNext());
    EXPECT_THROW(e.Reset(), ZemraException);
}

} // namespace
} // namespace zemra
