/*
 * Stores text under a key either in the preferences or in one file per key, chosen by a flag that
 * reads, writes and deletes check at the time of the call. The file branch builds its path through
 * GetArchivePath(), which creates the folder on demand, so even a read can create it. Standard
 * exceptions from either store end in the catch blocks here, while a direct call of
 * GetArchivePath() lets them out.
 */
#include "zemra/data/archive_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/player_prefs.h"

#include <exception>

namespace zemra {
namespace {

struct State {
    bool isUsePlayerPre = true;
    std::string archivePath; // the folder last created, so each folder is created once
};

State &TheState() {
    static State state;
    // The reset restores the preferences mode and forgets the folder, so the next path request
    // creates it again.
    static const bool registered = ResetRegistry::Register("ArchiveHelper", [] { state = State{}; });
    (void)registered;
    return state;
}

std::string StorageName(const std::string &saveKey) { return saveKey + ".json"; }

std::string ArchiveFolder() {
    std::string path = ArchiveHelper::GetArchivePath();
    return path.substr(0, path.size() - 1); // without the trailing "/"
}

std::string FilePath(const std::string &saveKey) { return Files::JoinUnder(ArchiveFolder(), StorageName(saveKey)); }

} // namespace

bool ArchiveHelper::IsUsePlayerPre() { return TheState().isUsePlayerPre; }
// Switching only changes the flag; existing archives are not carried over to the other store.
void ArchiveHelper::SetIsUsePlayerPre(bool value) { TheState().isUsePlayerPre = value; }

std::string ArchiveHelper::GetArchivePath() {
    const std::string &persistent = Application::PersistentDataPath();
    if (persistent.empty()) throw ZemraException("ArchiveHelper: there is no persistent data folder");
    std::string path = persistent + "/Archives/";
    State &state = TheState();
    if (state.archivePath != path) {
        Files::CreateDirectory(path.substr(0, path.size() - 1));
        // Set only after the folder was created, so a throwing CreateDirectory leaves the old
        // value and the next call tries again.
        state.archivePath = path;
    }
    return path;
}

std::string ArchiveHelper::ReadArchive(const std::string &saveKey) {
    try {
        if (IsUsePlayerPre()) return PlayerPrefs::GetString(StorageName(saveKey), "");
        std::string path = FilePath(saveKey);
        // A missing file gives "" without a log entry; only a failure is logged.
        return Files::Exists(path) ? Files::ReadAllText(path) : "";
    } catch (const std::exception &e) {
        Logger::Error(std::string("读取存储数据异常：") + e.what());
        return "";
    }
}

void ArchiveHelper::WriteArchive(const std::string &saveKey, const std::string &archiveData) {
    try {
        if (IsUsePlayerPre())
            PlayerPrefs::SetString(StorageName(saveKey), archiveData);
        else
            Files::WriteAllText(FilePath(saveKey), archiveData);
    } catch (const std::exception &e) {
        Logger::Error(std::string("写入存储数据异常：") + e.what());
    }
}

void ArchiveHelper::DeleteArchive(const std::string &saveKey) {
    try {
        if (IsUsePlayerPre())
            PlayerPrefs::DeleteKey(StorageName(saveKey));
        else
            Files::Delete(FilePath(saveKey));
    } catch (const std::exception &) {
        // Deleting what cannot be deleted is not worth reporting: the archive is gone or stays.
    }
}

} // namespace zemra
