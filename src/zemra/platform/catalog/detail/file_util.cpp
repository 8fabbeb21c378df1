/*
 * Reads whole files into strings and replaces files through a temporary sibling. The writer
 * flushes and closes the temporary before renaming it over the target, so a reader of the target
 * path sees the old content or the new, not a half-written file.
 */
#include "zemra/platform/catalog/detail/file_util.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zemra::detail {

// The process id separates processes and the atomic counter separates calls within one: in process
// 42 the first call for a.json gives a.json.tmp-42-0.
std::string TemporaryNameFor(const std::string &path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

std::string WriteFileAtomically(const std::string &path, const std::string &bytes) {
    std::error_code ec;
    auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::string tmp = TemporaryNameFor(path);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "Cannot write " + path + ": " + std::strerror(errno);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out now, so a write error shows in the check below and not after
        // the rename.
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return "Cannot write " + path + ": write failed";
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return "Cannot write " + path + ": " + ec.message();
    }
    return {};
}

std::optional<std::string> ReadWholeFile(const std::string &path, std::string *error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "File not found: " + path;
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "Cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

} // namespace zemra::detail
