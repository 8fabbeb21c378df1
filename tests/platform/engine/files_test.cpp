/*
 * Exercises Files on real files inside a TempDir that each disk test creates for itself, and
 * checks the path helpers on plain strings. Writes go to a ".tmp" file next to the target, which
 * is then renamed over it, so several tests look at or tamper with that name. Failures must arrive
 * as ZemraException with an exact message, made of the action, the path and the system's reason.
 */
#include "zemra/platform/engine/files.h"

#include "support/temp_dir.h"
#include "zemra/core/zemra_exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zemra {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(FilesTest, WritesAndReadsTextAndBytes) {
    TempDir dir;
    std::string path = (dir / "a.txt").string();
    Files::WriteAllText(path, "存档 data\n");
    EXPECT_TRUE(Files::Exists(path));
    EXPECT_EQ(Files::ReadAllText(path), "存档 data\n");

    // Zero bytes in first and last place would be lost if the data were handled as a C string at
    // some point.
    const std::vector<uint8_t> bytes = {0, 1, 0xff, 0};
    // Writes over the text file from above, so this also covers replacing a longer file with a
    // shorter one.
    Files::WriteAllBytes(path, bytes);
    EXPECT_EQ(Files::ReadAllBytes(path), bytes);
    EXPECT_FALSE(Files::Exists(path + ".tmp")) << "the temporary file is renamed into place";

    auto stream = Files::OpenRead(path);
    std::vector<char> head(2);
    stream->read(head.data(), 2);
    EXPECT_EQ(head[1], 1);
}

TEST(FilesTest, ReadAllTextDropsAByteOrderMark) {
    TempDir dir;
    // The three mark bytes and "{}" make five bytes. Reading as text drops the mark, while reading
    // as bytes keeps all five.
    WriteFile(dir / "bom.json", "\xEF\xBB\xBF{}");
    EXPECT_EQ(Files::ReadAllText((dir / "bom.json").string()), "{}");
    EXPECT_EQ(Files::ReadAllBytes((dir / "bom.json").string()).size(), 5u);
}

TEST(FilesTest, FailuresNameThePathAndTheReason) {
    TempDir dir;
    std::string missing = (dir / "missing.txt").string();
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // The folder cases pass a directory where a file is expected. The "no/such/x" case shows that
    // a write doesn't create missing parent folders.
    const Case cases[] = {
        {[&] { Files::ReadAllText(missing); }, "Could not read file '" + missing + "': No such file or directory"},
        {[&] { Files::ReadAllBytes(dir.Path().string()); },
         "Could not read file '" + dir.Path().string() + "': Is a directory"},
        {[&] { Files::OpenRead(missing); }, "Could not open file '" + missing + "': No such file or directory"},
        {[&] { Files::WriteAllText((dir / "no/such/x").string(), "x"); },
         "Could not write file '" + (dir / "no/such/x").string() + "': No such file or directory"},
        {[&] { Files::Delete(dir.Path().string()); },
         "Could not delete file '" + dir.Path().string() + "': Is a directory"},
        {[&] { Files::ListFiles(missing); }, "Could not list folder '" + missing + "': No such file or directory"},
    };
    for (const auto &c : cases) {
        try {
            c.call();
            // Reports the missing exception without leaving the loop, so the remaining cases still
            // run.
            ADD_FAILURE() << "no exception for: " << c.message;
        } catch (const ZemraException &e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

TEST(FilesTest, AFailedWriteKeepsTheOldFile) {
    TempDir dir;
    std::string path = (dir / "keep.txt").string();
    Files::WriteAllText(path, "old");
    // A folder where the temporary file would go makes the write fail before anything is replaced.
    std::filesystem::create_directory(path + ".tmp");
    // The file inside matters: std::filesystem::remove would delete an empty folder, but it fails
    // on one that has contents.
    WriteFile(dir / "keep.txt.tmp" / "x", "block");
    EXPECT_THROW(Files::WriteAllText(path, "new"), ZemraException);
    EXPECT_EQ(ReadFile(path), "old");
}

TEST(FilesTest, AWriteReplacesATemporaryLeftByACrash) {
    TempDir dir;
    std::string path = (dir / "f.json").string();
    WriteFile(dir / "f.json.tmp", "half-writ");
    // The new text is shorter than the leftover on purpose. Writing over "half-writ" without
    // truncating it would give "wholewrit".
    Files::WriteAllText(path, "whole");
    EXPECT_EQ(ReadFile(path), "whole");
    EXPECT_FALSE(Files::Exists(path + ".tmp"));
}

TEST(FilesTest, DeleteAndFolders) {
    TempDir dir;
    std::string folder = (dir / "a/b/c").string();
    Files::CreateDirectory(folder);
    // Creating a folder that already exists is accepted, and missing parents are created as well.
    Files::CreateDirectory(folder);
    EXPECT_TRUE(Files::DirectoryExists(folder));
    // Exists answers for files alone; folders have DirectoryExists.
    EXPECT_FALSE(Files::Exists(folder));

    std::string file = folder + "/x";
    Files::WriteAllText(file, "1");
    Files::Delete(file);
    EXPECT_FALSE(Files::Exists(file));
    EXPECT_NO_THROW(Files::Delete(file)) << "deleting a missing file does nothing";

    // "a" still contains "b/c", so the delete has to be recursive.
    Files::DeleteDirectory((dir / "a").string());
    EXPECT_FALSE(Files::DirectoryExists((dir / "a").string()));
    EXPECT_NO_THROW(Files::DeleteDirectory((dir / "a").string()));
    // An empty path is answered with false and doesn't throw.
    EXPECT_FALSE(Files::Exists(""));
    EXPECT_FALSE(Files::DirectoryExists(""));
}

TEST(FilesTest, ListsFilesSortedWithRelativePaths) {
    TempDir dir;
    WriteFile(dir / "b.txt", "");
    WriteFile(dir / "a.txt", "");
    WriteFile(dir / "sub/z.bin", "");
    WriteFile(dir / "sub/deeper/y.bin", "");
    std::filesystem::create_directory(dir / "empty");
    std::string root = dir.Path().string();
    // Without the second argument just the files directly in the folder are listed, so nothing
    // from "sub" appears.
    EXPECT_EQ(Files::ListFiles(root), (std::vector<std::string>{"a.txt", "b.txt"}));
    // Sorting uses the whole relative path: "sub/deeper/y.bin" comes before "sub/z.bin" because
    // 'd' sorts before 'z'. The empty folder adds no entry.
    EXPECT_EQ(Files::ListFiles(root, true),
              (std::vector<std::string>{"a.txt", "b.txt", "sub/deeper/y.bin", "sub/z.bin"}));
    // Lists direct children only, so "sub/deeper" is absent.
    EXPECT_EQ(Files::ListDirectories(root), (std::vector<std::string>{"empty", "sub"}));
}

TEST(FilesTest, FileAndFolderPartsOfAPath) {
    // Columns are the path, its file name and its folder. A file in the root keeps "/" as its
    // folder, and a trailing slash means an empty file name.
    const std::tuple<const char *, const char *, const char *> cases[] = {
        {"a/b/c.json", "c.json", "a/b"},
        {"c.json", "c.json", ""},
        {"/c.json", "c.json", "/"},
        {"a/b/", "", "a/b"},
        {"", "", ""},
    };
    for (const auto &[path, name, folder] : cases) {
        EXPECT_EQ(Files::GetFileName(path), name) << path;
        EXPECT_EQ(Files::GetDirectoryName(path), folder) << path;
    }
}

TEST(FilesTest, JoinUnderRefusesNamesThatLeaveTheFolder) {
    EXPECT_EQ(Files::JoinUnder("/p", "sub/settings.json"), "/p/sub/settings.json");
    // Two dots inside a longer name are allowed, since ".." is refused only as a whole path part.
    // The slash already ending the folder isn't doubled.
    EXPECT_EQ(Files::JoinUnder("/p/", "a..b/c"), "/p/a..b/c");
    // "a/.." is refused although it would resolve to "/p" itself. The explicit length of 3 keeps
    // the character after the NUL, which would otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"/etc/passwd", "/etc/passwd"},    {"../x", "../x"}, {"a/../../x", "a/../../x"},
        {"a/..", "a/.."}, {std::string("a\0b", 3), "a\\0b"}, // NUL is shown escaped
    };
    for (const auto &[bad, shown] : cases) {
        try {
            Files::JoinUnder("/p", bad);
            ADD_FAILURE() << "accepted " << shown;
        } catch (const ZemraException &e) {
            EXPECT_EQ(e.Message(), "Unsafe file name '" + shown + "'");
        }
    }
}

TEST(FilesTest, FileUrlsAreTheSchemeAndTheAbsolutePath) {
    // Spaces and non-ASCII characters are kept as they are, not percent-encoded. The third slash
    // is the start of the absolute path.
    EXPECT_EQ(Files::ToFileUrl("/data/my game/数据.json"), "file:///data/my game/数据.json");
    EXPECT_EQ(Files::ToFileUrl(""), "");
    // A relative path is resolved against the current directory first.
    EXPECT_EQ(Files::ToFileUrl("rel/x"), "file://" + (std::filesystem::current_path() / "rel/x").string());
}

} // namespace
} // namespace zemra
