// Named text documents (JSON by convention) kept as preferences under "<saveKey>.json" (the
// default) or as files "<persistent folder>/Archives/<saveKey>.json". Reads and writes never
// throw: failures go to the framework log as "读取存储数据异常：" / "写入存储数据异常：" plus the
// reason, and a failed read gives "". A key that would leave the archive folder ("..", an absolute
// path) fails like any write. Main thread only.
#pragma once

#include <string>

namespace zemra {

class ArchiveHelper {
public:
    static bool IsUsePlayerPre();
    static void SetIsUsePlayerPre(bool value);

    // The persistent data folder + "/Archives/", created when missing. Throws ZemraException when
    // there is no persistent folder or the folder cannot be created.
    static std::string GetArchivePath();
    static std::string ReadArchive(const std::string &saveKey);
    static void WriteArchive(const std::string &saveKey, const std::string &archiveData);
    // Errors are ignored.
    static void DeleteArchive(const std::string &saveKey);
};

} // namespace zemra
