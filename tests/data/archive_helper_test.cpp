/*
 * Stores, reads and deletes named archives in both places they can live: the player preferences or
 * files in the persistent data folder. A static switch on ArchiveHelper selects the place, and
 * each test sets it before using the file form. Failures go to the logger instead of the caller,
 * so the fixture records log lines and the tests inspect them.
 */
#include "support/app_folders.h"
#include "support/recording_logger.h"
#include "zemra/core/logger.h"
#include "zemra/data/archive_helper.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/player_prefs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zemra {
namespace {

using test::RecordingLogger;

class ArchiveHelperTest : public testing::Test {
protected:
    void SetUp() override { Logger::SetLogger(logger); }
    // The logger is global; resetting it keeps later tests from writing to this fixture's
    // recorder.
    void TearDown() override { Logger::SetLogger(nullptr); }

    test::AppFolders folders;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

TEST_F(ArchiveHelperTest, PreferenceArchivesLiveUnderTheJsonKey) {
    EXPECT_TRUE(ArchiveHelper::IsUsePlayerPre());
    // A missing archive reads as an empty text and, as the last check shows, logs nothing.
    EXPECT_EQ(ArchiveHelper::ReadArchive("save"), "");
    ArchiveHelper::WriteArchive("save", R"({"level":3})");
    EXPECT_EQ(PlayerPrefs::GetString("save.json"), R"({"level":3})");
    EXPECT_EQ(ArchiveHelper::ReadArchive("save"), R"({"level":3})");
    ArchiveHelper::DeleteArchive("save");
    EXPECT_FALSE(PlayerPrefs::HasKey("save.json"));
    EXPECT_TRUE(logger->lines.empty());
}

TEST_F(ArchiveHelperTest, FileArchivesLiveInTheArchivesFolder) {
    ArchiveHelper::SetIsUsePlayerPre(false);
    EXPECT_EQ(ArchiveHelper::GetArchivePath(), folders.Persistent() + "/Archives/");
    // The folder is there before the first write, after nothing more than asking for its path.
    EXPECT_TRUE(std::filesystem::is_directory(folders.Persistent() + "/Archives"));
    EXPECT_EQ(ArchiveHelper::ReadArchive("save"), "");
    ArchiveHelper::WriteArchive("save", "存档");
    EXPECT_EQ(test::ReadFile(folders.Persistent() + "/Archives/save.json"), "存档");
    EXPECT_EQ(ArchiveHelper::ReadArchive("save"), "存档");
    EXPECT_FALSE(PlayerPrefs::HasKey("save.json"));
    ArchiveHelper::DeleteArchive("save");
    EXPECT_FALSE(std::filesystem::exists(folders.Persistent() + "/Archives/save.json"));
    // Deleting an archive that does not exist is no error and leaves the log empty.
    ArchiveHelper::DeleteArchive("save");
    EXPECT_TRUE(logger->lines.empty());
}

TEST_F(ArchiveHelperTest, FailuresAreLoggedNotThrown) {
    ArchiveHelper::SetIsUsePlayerPre(false);
    // A name that leads out of the archive folder is refused before anything is written; the error
    // is logged.
    ArchiveHelper::WriteArchive("../escape", "x");
    EXPECT_FALSE(std::filesystem::exists(folders.Persistent() + "/escape.json"));
    // A folder in the place of the file makes the write fail, while the read just gives an empty
    // text.
    std::filesystem::create_directories(folders.Persistent() + "/Archives/folder.json");
    EXPECT_EQ(ArchiveHelper::ReadArchive("folder"), "");
    ArchiveHelper::WriteArchive("folder", "x");
    // Two lines for three calls: both writes were logged, and the read of the folder was not.
    ASSERT_EQ(logger->lines.size(), 2u);
    // rfind with position 0 tests for a prefix, so the rest of the message, which can depend on
    // the system, stays open.
    EXPECT_EQ(logger->lines[0].rfind("error:写入存储数据异常：Unsafe file name", 0), 0u) << logger->lines[0];
    EXPECT_EQ(logger->lines[1].rfind("error:写入存储数据异常：", 0), 0u) << logger->lines[1];

    ArchiveHelper::SetIsUsePlayerPre(true);
    // The byte 0xFF cannot occur in valid UTF-8, so the write fails in the preferences form as
    // well.
    ArchiveHelper::WriteArchive("bad", std::string("\xFF"));
    EXPECT_EQ(logger->lines.back().rfind("error:写入存储数据异常：", 0), 0u);
    // With no persistent folder there is no place for files: reading logs an error and still
    // returns an empty text.
    Application::SetPersistentDataPath("");
    ArchiveHelper::SetIsUsePlayerPre(false);
    EXPECT_EQ(ArchiveHelper::ReadArchive("save"), "");
    EXPECT_EQ(logger->lines.back().rfind("error:读取存储数据异常：", 0), 0u);
}

} // namespace
} // namespace zemra
