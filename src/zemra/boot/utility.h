// File, hash and text utilities of the hot update, shared by its stages and the hot-update manager.
// Stateless; hashing reports an unreadable file as "", while CreateDirectoryIfNecessary lets a
// std::filesystem error through to its caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zemra {

class Utility {
public:
    // Lower-case hex MD5 of the whole file, read in chunks; "" when it does not exist or cannot be read.
    static std::string ComputeHash(const std::string &filename);
    static std::string ComputeHash(std::string_view bytes);
    // URL prefix for files inside the package: "file://" on macOS and iOS, "file:///" on Windows,
    // "" elsewhere (Android and Linux read plain paths).
    static std::string GetProtocol();
    // "0 B" for 0; otherwise the largest of GB, MB, KB, B not larger than the value, with at most two
    // decimals and no trailing zeros: "1.5 KB", "3 MB".
    static std::string FormatBytes(uint64_t bytes);
    // Creates the parent folder of `path` when it has one and it does not exist yet.
    static void CreateDirectoryIfNecessary(const std::string &path);
};

} // namespace zemra
