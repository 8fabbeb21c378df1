// File, hash and text utilities of the hot update, shared by its stages.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

class Utility {
public:
    // "0 B" for 0; otherwise the largest of GB, MB, KB, B not larger than the value, with at most two
    // decimals and no trailing zeros: "1.5 KB", "3 MB".
    static std::string FormatBytes(uint64_t bytes);
    // Creates the parent folder of `path` when it has one and it does not exist yet.
    static void CreateDirectoryIfNecessary(const std::string &path);
    // A file name from a list that may be joined under a folder: not empty, not absolute, no ".."
    // segment, no NUL. Both "/" and "\" count as separators.
    static bool IsSafeRelativePath(const std::string &name);
};

} // namespace zemra
