#include "zemra/platform/formats/md5.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(Md5Test, KnownVectors) {
    EXPECT_EQ(Md5::Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5::Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Md5::Hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

TEST(Md5Test, IncrementalEqualsWholeAndObjectIsReusable) {
    Md5 md5;
    md5.Update("The quick brown ");
    md5.Update("fox jumps over the lazy dog");
    EXPECT_EQ(md5.FinishHex(), "9e107d9d372bb6826bd81d3542a419d6");
    md5.Update("abc");
    EXPECT_EQ(md5.FinishHex(), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Md5Test, FileHashSpansChunksAndMissingFileIsAnError) {
    test::TempDir dir;
    std::string bytes;
    for (int i = 0; i < 700000; ++i) bytes.push_back(static_cast<char>(i * 31 + (i >> 8)));
    test::WriteFile(dir / "big.bin", bytes);
    EXPECT_EQ(Md5::FileHex(dir / "big.bin"), Md5::Hex(bytes));

    std::string error;
    EXPECT_EQ(Md5::FileHex(dir / "missing.bin", &error), std::nullopt);
    EXPECT_NE(error.find("missing.bin"), std::string::npos);
    EXPECT_EQ(Md5::FileHex(dir.Path(), &error), std::nullopt); // a folder cannot be read
}

} // namespace
} // namespace zemra
