#include "zemra/platform/formats/merge_file_data.h"

#include "zemra/platform/formats/md5.h"

#include "support/temp_dir.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zemra {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ZEMRA_FIXTURES_DIR) / "nrbf";

std::string Fixture(const std::string &name) { return test::ReadFile(kFixtures / name); }

std::string Md5Hex(std::string_view bytes) { return Md5::Hex(bytes); }

struct Expected {
    std::string root;
    std::vector<std::string> entries; // "name\tlength\tmd5"
};

Expected ReadSidecar(const std::string &name) {
    Expected expected;
    std::istringstream in(Fixture(name + ".expected.txt"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("root\t")) expected.root = line.substr(5);
        if (line.starts_with("entry\t")) expected.entries.push_back(line.substr(6));
    }
    return expected;
}

std::vector<std::string> Lines(const OrderedMap<std::string, std::string_view> &data) {
    std::vector<std::string> lines;
    for (const auto &[name, image] : data)
        lines.push_back(fmt::format("{}\t{}\t{}", name, image.size(), Md5Hex(image)));
    return lines;
}

TEST(MergeFileDataTest, ReadsEveryGoodFixtureAsItsSidecarSays) {
    for (const char *name :
         {"merge_empty", "merge_empty_cleared", "merge_one", "merge_several", "merge_custom_comparer", "dict_bare"}) {
        SCOPED_TRACE(name);
        Expected expected = ReadSidecar(name);
        std::string bytes = Fixture(std::string(name) + ".bin");
        MergeFileReadResult result = MergeFileData::Read(bytes);
        if (expected.root == "Dictionary") {
            // A bare dictionary is a valid graph but not a merged code file ...
            EXPECT_EQ(result.status, MergeFileStatus::NotMergeFileData);
            // ... though the generic dictionary reading takes it.
            auto graph = NrbfReader::Read(bytes);
            ASSERT_TRUE(graph.Ok());
            OrderedMap<std::string, std::string_view> data;
            EXPECT_FALSE(ReadBytesDictionary(*graph.graph, *graph.graph->Root(), data).has_value());
            EXPECT_EQ(Lines(data), expected.entries);
            continue;
        }
        ASSERT_TRUE(result.Ok()) << result.error;
        EXPECT_EQ(Lines(result.file->data), expected.entries);
    }
}

TEST(MergeFileDataTest, WriterMatchesTheFixturesByteForByte) {
    MergeFileWriteSettings settings;
    settings.libraryName = "Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    for (const char *name : {"merge_empty", "merge_one", "merge_several"}) {
        SCOPED_TRACE(name);
        std::string bytes = Fixture(std::string(name) + ".bin");
        MergeFileReadResult read = MergeFileData::Read(bytes);
        ASSERT_TRUE(read.Ok()) << read.error;
        std::string written = read.file->Write(settings);
        EXPECT_EQ(written.size(), bytes.size());
        EXPECT_TRUE(written == bytes);
    }
}

TEST(MergeFileDataTest, WrittenFilesReadBackWithAnyLibraryName) {
    std::string images[] = {std::string(300, '\x7f'), "", std::string("\0\1\2", 3)};
    MergeFileData file;
    file.data.Add("Game.so", images[0]);
    file.data.Add("空.so", images[1]);
    file.data.Add("Tiny.so", images[2]);
    MergeFileWriteSettings settings;
    settings.libraryName = "Some.Other.Library";
    std::string bytes = file.Write(settings);
    MergeFileReadResult read = MergeFileData::Read(bytes);
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Lines(read.file->data), Lines(file.data));
}

TEST(MergeFileDataTest, HashSizeFollowsTheDictionaryGrowth) {
    struct Case {
        int32_t count, hashSize;
    } cases[] = {{0, 0}, {1, 3}, {3, 3}, {4, 7}, {8, 17}, {18, 37}, {90, 197}, {1000, 1931}, {10104, 17519}};
    for (const auto &c : cases) EXPECT_EQ(DictionaryHashSize(c.count), c.hashSize) << c.count;
}

TEST(MergeFileDataTest, RejectsEveryMalformedFixtureWithItsOffset) {
    struct Case {
        const char *file;
        const char *message;
    } cases[] = {
        {"bad_truncated_in_big_array.bin", "runs past the end of the stream"},
        {"bad_truncated_no_message_end.bin", "offset 1811 (0x713): the stream ends inside a record"},
        {"bad_header_version.bin", "offset 0 (0x0): unsupported format version 2.0"},
        {"bad_unknown_record_type.bin", "offset 1701 (0x6a5): unknown record type 0x7f"},
        {"bad_array_length_overflow.bin", "offset 1701 (0x6a5): an array of 2147483632 Byte values runs past the end"},
        {"bad_dangling_reference.bin", "refers to object 8, which does not exist"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        MergeFileReadResult result = MergeFileData::Read(Fixture(c.file));
        EXPECT_EQ(result.status, MergeFileStatus::Malformed);
        EXPECT_FALSE(result.file.has_value());
        EXPECT_NE(result.error.find(c.message), std::string::npos) << result.error;
    }
}

TEST(MergeFileDataTest, RejectsEveryTruncationOfASmallFile) {
    std::string bytes = Fixture("merge_one.bin");
    for (size_t length = 0; length < bytes.size(); ++length) {
        MergeFileReadResult result = MergeFileData::Read(std::string_view(bytes).substr(0, length));
        ASSERT_EQ(result.status, MergeFileStatus::Malformed) << length;
        ASSERT_NE(result.error.find("offset"), std::string::npos) << length;
    }
}

TEST(MergeFileDataTest, ReadFileOwnsItsBytesAndNamesTheFile) {
    test::TempDir dir;
    test::WriteFile(dir / "core.bytes", Fixture("merge_several.bin"));
    MergeFileReadResult read = MergeFileData::ReadFile(dir / "core.bytes");
    ASSERT_TRUE(read.Ok()) << read.error;
    EXPECT_EQ(Lines(read.file->data), ReadSidecar("merge_several").entries);

    // Large files take another buffer path (huge pages).
    std::string big(5u << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + (i >> 12));
    MergeFileData large;
    large.data.Add("Big.so", big);
    test::WriteFile(dir / "large.bytes", large.Write());
    MergeFileReadResult readLarge = MergeFileData::ReadFile(dir / "large.bytes");
    ASSERT_TRUE(readLarge.Ok()) << readLarge.error;
    EXPECT_TRUE(*readLarge.file->data.Find("Big.so") == big);

    MergeFileReadResult checked = MergeFileData::ReadFile(dir / "core.bytes", Md5Hex(Fixture("merge_several.bin")));
    EXPECT_TRUE(checked.Ok()) << checked.error;
    MergeFileReadResult mismatch = MergeFileData::ReadFile(dir / "core.bytes", Md5Hex("something else"));
    EXPECT_EQ(mismatch.status, MergeFileStatus::HashMismatch);
    EXPECT_FALSE(mismatch.file.has_value());
    EXPECT_EQ(mismatch.error,
              "core.bytes: MD5 is " + Md5Hex(Fixture("merge_several.bin")) + ", expected " + Md5Hex("something else"));

    MergeFileReadResult missing = MergeFileData::ReadFile(dir / "absent.bytes");
    EXPECT_EQ(missing.status, MergeFileStatus::Unreadable);
    EXPECT_NE(missing.error.find("absent.bytes"), std::string::npos);

    test::WriteFile(dir / "bad.bytes", Fixture("bad_header_version.bin"));
    MergeFileReadResult bad = MergeFileData::ReadFile(dir / "bad.bytes");
    EXPECT_EQ(bad.status, MergeFileStatus::Malformed);
    EXPECT_TRUE(bad.error.starts_with("bad.bytes: offset 0")) << bad.error;
}

} // namespace
} // namespace zemra
