/*
 * Tests the PlayerPrefs store together with its file, prefs.json in the persistent-data folder.
 * Setters and deletes change memory; Save writes the file when there are changes, and Reload goes
 * back to what is on disk. Tests therefore call Reload or ResetForTests before reading a value
 * whose presence on disk they want to prove. Corrupt files, a crash during Save, a missing or
 * changed folder and failed writes are covered as well.
 */
#include "zemra/platform/engine/player_prefs.h"

#include "support/app_folders.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zemra {
namespace {

using test::AppFolders;
using test::ReadFile;
using test::WriteFile;

class PlayerPrefsTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the tests don't share preference files.
    AppFolders folders;
    std::string File() const { return folders.Persistent() + "/prefs.json"; }
};

TEST_F(PlayerPrefsTest, TypedValuesSurviveASaveAndARestart) {
    PlayerPrefs::SetInt("LanguageType", 3);
    PlayerPrefs::SetFloat("volume", 0.1f);
    // JSON has no number for NaN or infinity, so these two check that the file format has a way to
    // store them.
    PlayerPrefs::SetFloat("nan", NAN);
    PlayerPrefs::SetFloat("inf", -INFINITY);
    PlayerPrefs::SetString("PlayerUID", "玩家 42");
    PlayerPrefs::SetString("empty", "");
    EXPECT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::FilePath(), File());

    ResetForTests(); // a restart: nothing in memory, same folders again
    // The folder must be set again before the values can be read back from the file.
    Application::SetPersistentDataPath(folders.Persistent());
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageType"), 3);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), -INFINITY);
    EXPECT_EQ(PlayerPrefs::GetString("PlayerUID"), "玩家 42");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // A stored empty string counts as a value, so the default isn't used.
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
}

TEST_F(PlayerPrefsTest, ReadsAFileWrittenBeforeTheRun) {
    // Written before this test touches PlayerPrefs, and no Reload follows, so the getters must
    // find the file's values by themselves. "ratio" is typed float but written as the integer 2,
    // which is accepted.
    WriteFile(File(), R"({"version": 1, "entries": {
        "HotUpdateConstConfigLocalOpenId": {"type": "string", "value": "u-1"},
        "LanguageType": {"type": "int", "value": -7},
        "ratio": {"type": "float", "value": 2}}})");
    EXPECT_EQ(PlayerPrefs::GetString("HotUpdateConstConfigLocalOpenId"), "u-1");
    EXPECT_EQ(PlayerPrefs::GetInt("LanguageType"), -7);
    EXPECT_EQ(PlayerPrefs::GetFloat("ratio"), 2.0f);
    // Loading a file doesn't count as a change.
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
}

TEST_F(PlayerPrefsTest, AKeyHoldsOneKindAndOtherKindsReadAsTheDefault) {
    PlayerPrefs::SetInt("k", 5);
    EXPECT_EQ(PlayerPrefs::GetInt("k", 1), 5);
    // Nothing is converted between kinds: the stored 5 doesn't read as 5.0 or "5".
    EXPECT_EQ(PlayerPrefs::GetFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("k", "d"), "d");
    // Setting another kind replaces the entry, so the int is gone and its getter falls back to the
    // default.
    PlayerPrefs::SetString("k", "text");
    EXPECT_EQ(PlayerPrefs::GetInt("k", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "text");
    EXPECT_EQ(PlayerPrefs::GetInt("absent", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
}

TEST_F(PlayerPrefsTest, DeleteAndUnsavedChanges) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::SetInt("b", 2);
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    // Deleting a key that doesn't exist changes nothing, so it must not cause a write later.
    PlayerPrefs::DeleteKey("absent");
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    PlayerPrefs::DeleteKey("a");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    PlayerPrefs::Reload();
    EXPECT_TRUE(PlayerPrefs::HasKey("a")) << "Reload drops what was not saved";

    PlayerPrefs::DeleteAll();
    // Without this Save, the Reload below would bring "b" back from the file.
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, SaveWritesNothingWhenNothingChanged) {
    EXPECT_TRUE(PlayerPrefs::Save());
    // A clean store doesn't even create an empty file.
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(PlayerPrefsTest, ACorruptFileIsMovedAsideAndAnEmptyStoreUsed) {
    // The texts fail at different depths: bad syntax, wrong top-level kind, missing entries,
    // unsupported version, a malformed entry, a value that doesn't match its type, and an unknown
    // type. 2147483648 is one more than an int can hold. The last text puts a valid "ok" next to a
    // bad entry, to show that the file is rejected as a whole.
    const char *corrupt[] = {
        "",
        "{\"version\": 1, \"entries\": {",
        "[]",
        R"({"version": 1})",
        R"({"version": 2, "entries": {}})",
        R"({"version": 1, "entries": {"k": 5}})",
        R"({"version": 1, "entries": {"k": {"type": "int", "value": "5"}}})",
        R"({"version": 1, "entries": {"k": {"type": "int", "value": 2147483648}}})",
        R"({"version": 1, "entries": {"k": {"type": "float", "value": "fast"}}})",
        R"({"version": 1, "entries": {"k": {"type": "bool", "value": true}}})",
        R"({"version": 1, "entries": {"ok": {"type": "int", "value": 1}, "k": {"type": "string", "value": 1}}})",
    };
    int n = 0;
    for (const char *text : corrupt) {
        SCOPED_TRACE(text);
        WriteFile(File(), text);
        // A new capture for each text, so the count of one warning isn't mixed with earlier
        // rounds.
        LogCapture log;
        PlayerPrefs::Reload();
        // Earlier corrupt files are not overwritten: the first goes to ".corrupt", the second to
        // ".corrupt.1", the third to ".corrupt.2".
        std::string aside = File() + ".corrupt" + (n ? "." + std::to_string(n) : "");
        ++n;
        ASSERT_EQ(log.Messages(LogLevel::Warning).size(), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "PlayerPrefs: '" + File() + "' is corrupt ("));
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "moved to '" + aside + "'; starting with empty preferences"));
        EXPECT_EQ(ReadFile(aside), text) << "the corrupt file is kept for inspection";
        EXPECT_FALSE(std::filesystem::exists(File()));
        EXPECT_FALSE(PlayerPrefs::HasKey("ok")) << "nothing of a corrupt file is half-applied";
        EXPECT_EQ(PlayerPrefs::GetInt("k", -1), -1);
    }
    // After all these rejections the store must still save and load normally.
    PlayerPrefs::SetInt("k", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("k"), 1);
}

// The child process writes a large store with a file-size limit below its size, so the kernel
// kills it (SIGXFSZ) in the middle of writing: a real crash during Save().
TEST_F(PlayerPrefsTest, ACrashInTheMiddleOfSaveLeavesTheOldFileIntact) {
    PlayerPrefs::SetString("LanguageType", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string before = ReadFile(File());

    // The child gets its own copy of the memory, so what it sets never reaches the parent's store.
    // The two processes share just the files on disk.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With the default action the signal ends the process. If it were ignored, the write would
        // merely return an error and no crash would be tested.
        std::signal(SIGXFSZ, SIG_DFL);
        // 200000 characters are far beyond the 4096-byte limit set below, so the write can't
        // finish.
        PlayerPrefs::SetString("LanguageType", std::string(200000, 'n'));
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        PlayerPrefs::Save();
        // _exit ends the child at once if Save does return; otherwise it would carry on running
        // tests as a second copy of the test program.
        _exit(0); // not reached when the write was cut
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Must be checked first, because WTERMSIG has a meaning only for a child killed by a signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was expected to die while writing";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    EXPECT_EQ(ReadFile(File()), before);
    // Exactly the limit was written before the kill, which shows that the crash happened during
    // the write and not before it.
    EXPECT_EQ(std::filesystem::file_size(File() + ".tmp"), 4096u) << "the cut write went to the temporary file";
    // The parent's memory still holds "old" in any case; reloading makes the next check depend on
    // the file.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("LanguageType"), "old");

    // The leftover temporary file must not block the next Save, which replaces it and renames it
    // away.
    PlayerPrefs::SetString("LanguageType", "new");
    EXPECT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("LanguageType"), "new");
    EXPECT_FALSE(std::filesystem::exists(File() + ".tmp"));
}

TEST_F(PlayerPrefsTest, WithoutAPersistentFolderValuesStayInMemoryUntilOneIsSet) {
    // An empty path means there is no folder, so Save has nowhere to write and returns false while
    // the value stays readable.
    Application::SetPersistentDataPath("");
    PlayerPrefs::SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs: no persistent-data folder"));
    EXPECT_EQ(PlayerPrefs::FilePath(), "");
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);

    WriteFile(File(), R"({"version": 1, "entries": {"b": {"type": "int", "value": 2}}})");
    Application::SetPersistentDataPath(folders.Persistent());
    // Setting the folder merges both sides: "a" is kept from memory and "b" comes from the file
    // that was already there.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
    EXPECT_TRUE(PlayerPrefs::Save());
    // Proves that the merged "a" was written, since Reload discards what is only in memory.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, MovingThePersistentFolderSavesPendingChangesToTheOldOne) {
    PlayerPrefs::SetInt("a", 1);
    std::string other = folders.Root().Path().string() + "/other";
    // Changing the folder writes the pending "a" to the old prefs.json first and then switches to
    // the new folder's content, which is empty. That is why "a" is gone from memory but present in
    // the old file.
    Application::SetPersistentDataPath(other);
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_NE(ReadFile(File()).find("\"a\""), std::string::npos);
    PlayerPrefs::SetInt("c", 3);
    EXPECT_TRUE(PlayerPrefs::Save()) << "the new folder is created";
    EXPECT_TRUE(std::filesystem::exists(other + "/prefs.json"));
}

TEST_F(PlayerPrefsTest, ASaveThatFailsIsLoggedAndKeepsTheChanges) {
    // A file can't be renamed over a folder, so the write fails at its target.
    std::filesystem::create_directory(File()); // the file's place is taken by a folder
    PlayerPrefs::SetInt("a", 1);
    LogCapture log;
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "PlayerPrefs: Could not write file '" + File() + "'"));
    // The changes stay marked as unsaved, so the same Save succeeds once the folder is removed,
    // without setting the value again.
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    std::filesystem::remove(File());
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(PlayerPrefsTest, TextThatIsNotUtf8IsRefused) {
    try {
        // The byte 0xff never occurs in UTF-8.
        PlayerPrefs::SetString("k", "bad \xff");
        FAIL();
    } catch (const ZemraException &e) {
        EXPECT_EQ(e.Message(), "PlayerPrefs.SetString: the value of key 'k' is not valid UTF-8");
    }
    // Keys are checked too: 0xc3 starts a two-byte character whose second byte is missing.
    EXPECT_THROW(PlayerPrefs::SetInt("\xc3", 1), ZemraException);
    // The refused value left no entry behind.
    EXPECT_FALSE(PlayerPrefs::HasKey("k"));
}

} // namespace
} // namespace zemra
