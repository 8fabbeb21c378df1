#include "zemra/boot/utility.h"

#include "zemra/base/format.h"

#include <filesystem>

namespace zemra {

std::string Utility::FormatBytes(uint64_t bytes) {
    if (bytes == 0) return "0 B";
    struct Unit {
        uint64_t size;
        const char *name;
    } units[] = {{1ull << 30, "GB"}, {1ull << 20, "MB"}, {1ull << 10, "KB"}, {1, "B"}};
    for (const auto &unit : units)
        if (bytes >= unit.size)
            return FormatOptional(static_cast<double>(bytes) / static_cast<double>(unit.size), 2) + " " + unit.name;
    return "0 B";
}

void Utility::CreateDirectoryIfNecessary(const std::string &path) {
    auto parent = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    if (!parent.empty() && !std::filesystem::exists(parent, ignored)) std::filesystem::create_directories(parent);
}

bool Utility::IsSafeRelativePath(const std::string &name) {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    if (name[0] == '/' || name[0] == '\\') return false;
    if (name.size() >= 2 && name[1] == ':') return false; // drive letter
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

} // namespace zemra
