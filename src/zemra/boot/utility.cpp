/*
 * Small stateless helpers over the file system, the MD5 code and the platform query; each call
 * stands alone and keeps nothing between calls.
 */
#include "zemra/boot/utility.h"

#include "zemra/base/format.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/md5.h"

#include <filesystem>

namespace zemra {

std::string Utility::ComputeHash(const std::string &filename) {
    if (!Files::Exists(filename)) return {};
    return Md5::FileHex(filename).value_or("");
}

std::string Utility::ComputeHash(std::string_view bytes) { return Md5::Hex(bytes); }

std::string Utility::GetProtocol() {
    switch (Application::Platform()) {
    case RuntimePlatform::MacOSPlayer:
    case RuntimePlatform::MacOSEditor:
    case RuntimePlatform::IOSPlayer:
        return "file://";
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor:
        return "file:///";
    default:
        return "";
    }
}

std::string Utility::FormatBytes(uint64_t bytes) {
    if (bytes == 0) return "0 B";
    struct Unit {
        uint64_t size;
        const char *name;
    } units[] = {{1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}, {1, "B"}};
    // Sizes run from large to small, so the first that fits wins: 1536 passes over GB and MB and
    // gives 1536 / 1024, "1.5 KB". The 1-byte entry catches the rest.
    for (const auto &unit : units)
        if (bytes >= unit.size)
            return FormatOptional(static_cast<double>(bytes) / static_cast<double>(unit.size), 2) + " " + unit.name;
    return "0 B";
}

void Utility::CreateDirectoryIfNecessary(const std::string &path) {
    auto parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // A failed existence check reads as "not there", so creation is still tried, and this overload
    // of create_directories throws if that fails.
    if (!parent.empty() && !std::filesystem::exists(parent, ignored)) std::filesystem::create_directories(parent);
}

} // namespace zemra
