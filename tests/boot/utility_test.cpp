/*
 * Exercises Utility's size formatting, hashing, protocol prefix and parent-folder creation. The
 * pure conversions run through case tables, while hashing and folder creation work on real files
 * in a temporary directory. GetProtocol takes no argument, so its cases set the platform held by
 * Application before each query.
 */
#include "zemra/boot/utility.h"

#include "support/temp_dir.h"
#include "zemra/platform/engine/application.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

// At most two decimals are kept and trailing zeros are dropped: 1234567 / 1048576 = 1.177 prints
// as 1.18 MB. GB is the largest unit, so 2^40 stays at 1024 GB.
TEST(UtilityTest, FormatBytesUsesTheLargestUnitNotAboveTheValue) {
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

TEST(UtilityTest, ComputeHashOfFilesAndBytes) {
    test::TempDir dir;
    test::WriteFile(dir / "abc.txt", "abc");
    // A std::string is taken as a path and the file's contents are hashed; the explicit
    // std::string_view below selects hashing of the bytes themselves.
    EXPECT_EQ(Utility::ComputeHash((dir / "abc.txt").string()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Utility::ComputeHash(std::string_view("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Utility::ComputeHash((dir / "missing").string()), "");
}

TEST(UtilityTest, ProtocolByPlatform) {
    struct Case {
        RuntimePlatform platform;
        const char *protocol;
    } cases[] = {{RuntimePlatform::MacOSPlayer, "file://"},
                 {RuntimePlatform::MacOSEditor, "file://"},
                 {RuntimePlatform::IOSPlayer, "file://"},
                 {RuntimePlatform::WindowsPlayer, "file:///"},
                 {RuntimePlatform::WindowsEditor, "file:///"},
                 {RuntimePlatform::Android, ""},
                 {RuntimePlatform::Other, ""}};
    for (const auto &c : cases) {
        Application::SetPlatform(c.platform);
        EXPECT_EQ(Utility::GetProtocol(), c.protocol) << ToString(c.platform);
    }
}

TEST(UtilityTest, CreatesMissingParentFolder) {
    test::TempDir dir;
    auto file = (dir / "a/b/c.txt").string();
    Utility::CreateDirectoryIfNecessary(file);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b"));
    // Only the folders above the last path component are made; the file itself is left to the
    // caller.
    EXPECT_FALSE(std::filesystem::exists(file));
    Utility::CreateDirectoryIfNecessary("plain.txt"); // no parent: nothing to do
}

} // namespace
} // namespace zemra
