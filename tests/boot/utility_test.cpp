#include "zemra/boot/utility.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

TEST(UtilityTest, FormatBytesTable) {
    struct Case {
        uint64_t bytes;
        const char *text;
    } cases[] = {
        {0, "0 B"},
        {1, "1 B"},
        {1023, "1023 B"},
        {1024, "1 KB"},
        {1536, "1.5 KB"},
        {1024 * 1024 - 1, "1024 KB"}, // 1023.999 rounds up within the unit
        {5 * 1024 * 1024 + 1024 * 1024 / 4, "5.25 MB"},
        {3ull << 30, "3 GB"},
        {(1ull << 40), "1024 GB"},
        {1234567, "1.18 MB"},
    };
    for (const auto &c : cases) EXPECT_EQ(Utility::FormatBytes(c.bytes), c.text) << c.bytes;
}

TEST(UtilityTest, SafeRelativePaths) {
    struct Case {
        const char *name;
        bool safe;
    } cases[] = {
        {"core.bytes", true}, {"sub/dir/file.txt", true}, {"a..b/c", true},    {"..hidden", true},
        {"", false},          {"/etc/passwd", false},     {"\\share", false},  {"C:\\x", false},
        {"../up", false},     {"a/../../b", false},       {"a\\..\\b", false}, {"a/..", false},
    };
    for (const auto &c : cases) EXPECT_EQ(Utility::IsSafeRelativePath(c.name), c.safe) << c.name;
}

TEST(UtilityTest, CreatesMissingParentFolder) {
    test::TempDir dir;
    auto file = (dir / "a/b/c.txt").string();
    Utility::CreateDirectoryIfNecessary(file);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
    EXPECT_FALSE(std::filesystem::exists(file));
    Utility::CreateDirectoryIfNecessary("plain.txt"); // no parent: nothing to do
}

} // namespace
} // namespace zemra
