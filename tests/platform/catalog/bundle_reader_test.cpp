/*
 * Checks the bundle file format from both ends: what BundleWriter produces must be read back
 * unchanged by BundleReader, and damaged bytes must be refused with a reason. Most failure tests
 * start from a valid bundle and patch a few bytes. The index has its own checksum, verified on
 * opening, so a patch meant to reach a later check has to be followed by FixIndexChecksum. Payload
 * checksums are verified when an asset is read, which lets one bad asset leave the others usable.
 */
#include "catalog_fixtures.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/catalog/bundle_reader.h"
#include "zemra/platform/catalog/bundle_writer.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

std::string SampleBundle() {
    BundleWriter writer;
    writer.Add("a.txt", "TextAsset", "alpha");
    // The length is given explicitly because the content starts with a zero byte, which would
    // otherwise make the string empty.
    writer.Add("b.bytes", "TextAsset", std::string("\0\1\2", 3));
    writer.Add("empty.txt", "TextAsset", "");
    return writer.Bytes();
}

TEST(BundleReaderTest, ReadsEveryAssetOfAWrittenFile) {
    test::TempDir dir;
    BundleWriter writer;
    writer.Add("a.txt", "TextAsset", "alpha");
    writer.Add("b.bytes", "TextAsset", std::string("\0\1\2", 3));
    writer.Add("empty.txt", "TextAsset", "");
    std::string path = (dir / "x.bundle").string();
    ASSERT_EQ(writer.WriteFile(path), "");

    std::string error;
    auto reader = BundleReader::Open(path, &error);
    ASSERT_TRUE(reader) << error;
    ASSERT_EQ(reader->Entries().size(), 3u);
    EXPECT_EQ(reader->Entries()[1].name, "b.bytes");
    EXPECT_EQ(reader->Entries()[1].kind, "TextAsset");
    EXPECT_EQ(reader->Read("a.txt", &error).value(), "alpha");
    EXPECT_EQ(reader->Read("b.bytes", &error).value(), std::string("\0\1\2", 3));
    EXPECT_EQ(reader->Read("empty.txt", &error).value(), "");
    // A missing asset gives an empty optional and an error, unlike empty.txt, whose value is
    // present but has no bytes.
    EXPECT_FALSE(reader->Read("missing", &error));
    EXPECT_EQ(error, "Bundle " + path + " has no asset missing");
    EXPECT_EQ(reader->FileSize(), writer.Bytes().size());
}

TEST(BundleReaderTest, RejectsMalformedBytesWithAReason) {
    const std::string good = SampleBundle();
    // Applies `fn` to a copy, so the cases start from the same good bytes and do not affect each
    // other.
    auto edit = [&](auto fn) {
        std::string b = good;
        fn(b);
        return b;
    };
    struct Case {
        const char *what;
        std::string bytes;
        const char *reason;
    };
    const size_t firstEntry = bundle_format::kHeaderSize;
    // An entry starts with a 2-byte name length, the name, a 2-byte kind length and the kind, so
    // the offset field lies 18 bytes in. It is 8 bytes wide and the payload size follows it, which
    // is why a case below writes at + 8.
    const size_t firstOffsetField = firstEntry + 2 + 5 + 2 + 9; // after "a.txt" and "TextAsset"
    // The "index checksum" row flips a bit and leaves the sum stale, while rows that target the
    // bounds checks repair it first. In "offset overflow" the offset is 2^64 - 2; adding the 5
    // bytes of a.txt wraps to 3, so a plain sum compared with the file size would wrongly pass.
    // "truncated payloads" cuts 4 bytes, which takes away all 3 bytes of b.bytes.
    Case cases[] = {
        {"empty file", "", "truncated header"},
        {"short header", good.substr(0, 10), "truncated header"},
        {"wrong magic", edit([](std::string &b) { b[0] = 'X'; }), "wrong magic"},
        {"newer version", edit([](std::string &b) { test::PutLe(b, 4, 9, 2); }), "unsupported version 9"},
        {"index cut off", good.substr(0, bundle_format::kHeaderSize + 10), "truncated index"},
        {"index checksum", edit([&](std::string &b) { b[firstEntry + 3] ^= 1; }), "index checksum mismatch"},
        {"count too large", edit([](std::string &b) { test::PutLe(b, 8, 1000000, 4); }), "does not fit the index"},
        {"entry past the end", edit([&](std::string &b) {
             test::PutLe(b, firstOffsetField + 8, 1u << 30, 8);
             test::FixIndexChecksum(b);
         }),
         "points past the end"},
        {"entry inside the index", edit([&](std::string &b) {
             test::PutLe(b, firstOffsetField, 3, 8);
             test::FixIndexChecksum(b);
         }),
         "points past the end"},
        {"offset overflow", edit([&](std::string &b) {
             test::PutLe(b, firstOffsetField, ~0ull - 1, 8);
             test::FixIndexChecksum(b);
         }),
         "points past the end"},
        {"zero name length", edit([&](std::string &b) {
             test::PutLe(b, firstEntry, 0, 2);
             test::FixIndexChecksum(b);
         }),
         "bad name length"},
        {"truncated payloads", good.substr(0, good.size() - 4), "points past the end"},
    };
    for (const auto &c : cases) {
        std::string error;
        EXPECT_FALSE(BundleReader::FromBytes(c.bytes, "t.bundle", &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // rfind with position 0 can match only at the start, so this requires the message to begin
        // with the prefix.
        EXPECT_EQ(error.rfind("Bad bundle t.bundle: ", 0), 0u) << error;
    }
}

TEST(BundleReaderTest, DuplicateNamesInTheIndexAreRejected) {
    BundleWriter writer;
    writer.Add("aa", "TextAsset", "1");
    writer.Add("ab", "TextAsset", "2");
    std::string b = writer.Bytes();
    // Skips the first entry: 2 + 2 for its name, 2 + 9 for its kind and 20 bytes of fixed fields,
    // 35 in total. The writer refuses duplicates, so the second name has to be patched from "ab"
    // to "aa" in the bytes.
    size_t second = bundle_format::kHeaderSize + 2 + 2 + 2 + 9 + 20;
    b[second + 2 + 1] = 'a';
    test::FixIndexChecksum(b);
    std::string error;
    EXPECT_FALSE(BundleReader::FromBytes(b, "d.bundle", &error));
    EXPECT_NE(error.find("entry aa appears twice"), std::string::npos) << error;
}

TEST(BundleReaderTest, CorruptPayloadFailsOnlyThatAsset) {
    std::string b = SampleBundle();
    // empty.txt comes last but adds no payload bytes, so the file ends with b.bytes. The index is
    // untouched and opening still succeeds.
    b[b.size() - 1] ^= 0x5A; // last byte of "b.bytes"
    std::string error;
    auto reader = BundleReader::FromBytes(b, "c.bundle", &error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->Read("a.txt", &error).value(), "alpha");
    EXPECT_FALSE(reader->Read("b.bytes", &error));
    EXPECT_EQ(error, "Bad bundle c.bundle: checksum mismatch in entry b.bytes");
}

TEST(BundleReaderTest, MissingFileIsAnError) {
    std::string error;
    EXPECT_FALSE(BundleReader::Open("/nonexistent/x.bundle", &error));
    EXPECT_NE(error.find("Cannot open bundle /nonexistent/x.bundle"), std::string::npos);
}

TEST(BundleWriterTest, RefusesDuplicateAndEmptyNames) {
    BundleWriter writer;
    // Empty content is allowed; an empty name, an empty kind or a repeated name is not. The
    // refused calls must leave nothing behind, so the count stays at 1.
    writer.Add("a", "TextAsset", "");
    EXPECT_THROW(writer.Add("a", "TextAsset", ""), ZemraException);
    EXPECT_THROW(writer.Add("", "TextAsset", ""), ZemraException);
    EXPECT_THROW(writer.Add("b", "", ""), ZemraException);
    EXPECT_EQ(writer.Count(), 1u);
}

} // namespace
} // namespace zemra
