/*
 * Checks that a config header is parsed from a reader as a type byte, an element type byte for
 * arrays only, and a length-prefixed name, leaving the position at the next header.
 */
#include "zemra/data/config_header.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace zemra {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ConfigHeaderTest, ReadsTypeElementTypeAndName) {
    const Bytes bytes{6, 0, 2, 'h', 'p', 11, 10, 0, 4, 't', 'a', 'g', 's'};
    BufferReader reader(bytes);
    ConfigHeader hp(reader);
    ConfigHeader tags(reader);
    EXPECT_EQ(hp.Type, ValueType::Int32);
    EXPECT_EQ(hp.ElemType, ValueType::Null);
    EXPECT_EQ(hp.Name, "hp");
    EXPECT_EQ(tags.Type, ValueType::Array1);
    EXPECT_EQ(tags.ElemType, ValueType::String);
    EXPECT_EQ(tags.Name, "tags");
}

TEST(ConfigHeaderTest, UnknownTypeBytesAreKeptAsRead) {
    // The headers split as 6 with an empty name, 12 with element 99 and name x, and 200 with an
    // empty name. The unknown 200 is not taken as an array type, so no element byte is read for
    // it.
    const Bytes bytes{6, 0, 0, 12, 99, 0, 1, 'x', 200, 0, 0};
    BufferReader reader(bytes);
    ConfigHeader first(reader);
    ConfigHeader second(reader);
    ConfigHeader third(reader);
    EXPECT_EQ(second.Type, ValueType::Array2);
    EXPECT_EQ(static_cast<int>(second.ElemType), 99);
    EXPECT_EQ(second.Name, "x");
    EXPECT_EQ(static_cast<int>(third.Type), 200);
    EXPECT_EQ(third.ElemType, ValueType::Null);
    EXPECT_EQ(third.Name, "");
    EXPECT_EQ(reader.Pos(), static_cast<int32_t>(bytes.size()));
}

} // namespace
} // namespace zemra
