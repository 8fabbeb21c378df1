/*
 * Wraps POSIX calls and std::filesystem in free functions that report failures as ZemraException
 * through the two Fail overloads. Whole-file reads share ReadWhole, which loops until the end of
 * the file, and whole-file writes share WriteAtomically, which fills a temporary, syncs it,
 * renames it over the target and then syncs the folder. That order is what makes a write
 * all-or-nothing, so steps must not be swapped. No state is kept between calls.
 */
#include "zemra/platform/engine/files.h"

#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace zemra {
namespace {

// Takes errno by value, so the code is fixed before the string building here can overwrite it.
[[noreturn]] void Fail(const char *what, const std::string &path, int error) {
    throw ZemraException(std::string(what) + " '" + path + "': " + std::strerror(error));
}

// The same message form for std::filesystem calls, which report through an error_code instead of
// errno.
[[noreturn]] void Fail(const char *what, const std::string &path, const std::error_code &error) {
    throw ZemraException(std::string(what) + " '" + path + "': " + error.message());
}

std::string ReadWhole(const std::string &path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Could not read file", path, errno);
    struct stat info {};
    // Opening a folder read-only succeeds, so folders are turned down here, before the read loop.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        Fail("Could not read file", path, EISDIR);
    }
    std::string bytes;
    // The size is only a hint to save reallocations. The loop below reads until end of file, so a
    // file that grows meanwhile or reports size 0 is still read in full. If fstat failed, the
    // zeroed struct reserves nothing.
    if (info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
    char chunk[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        // A signal interrupted the call before it read a byte; nothing is lost, so try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved first because close may change errno.
            int error = errno;
            ::close(fd);
            Fail("Could not read file", path, error);
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// 0 on success, else the errno of the failing call.
int WriteFully(int fd, const uint8_t *data, size_t size) {
    // One write may take only part of the data. With 100 bytes and a first write of 60, the next
    // pass starts at byte 60 with 40 left. Size 0 skips the loop and goes straight to the sync.
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        // No progress and no errno: reported as an I/O error, since continuing could loop forever.
        if (n == 0) return EIO;
        data += n;
        size -= static_cast<size_t>(n);
    }
    // The data must reach the disk before the caller renames the file, or a crash could leave the
    // new name on incomplete content.
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Makes the rename itself durable, since a directory entry is stored apart from the file's data.
// An empty name means the path had no slash, so the working folder is synced.
void SyncFolder(const std::string &folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the rename is done; a folder we cannot open for syncing is not a failure
    ::fsync(fd);
    ::close(fd);
}

void WriteAtomically(const std::string &path, const uint8_t *data, size_t size) {
    if (path.empty() || path.back() == '/') Fail("Could not write file", path, EISDIR);
    // A fixed name, so a temporary left by a crash is replaced by the next write rather than piling up.
    std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    // The unlink above clears a leftover. O_EXCL then fails if something still holds the name,
    // such as a folder, instead of writing into it.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) Fail("Could not write file", path, errno);
    if (int error = WriteFully(fd, data, size)) {
        ::close(fd);
        ::unlink(temp.c_str());
        Fail("Could not write file", path, error);
    }
    // A failed close can be a late write error, so the rename is skipped and the target keeps its
    // old content. The errno is saved before unlink can replace it.
    if (::close(fd) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        Fail("Could not write file", path, error);
    }
    SyncFolder(Files::GetDirectoryName(path));
}

// Works on the text alone, without touching the disk: "a/b/c/d.txt" under "a/b" gives "c/d.txt".
std::string Relative(const fs::path &path, const fs::path &root) {
    return path.lexically_relative(root).generic_string();
}

} // namespace

// The error_code form makes a path that cannot be examined count as missing instead of throwing.
bool Files::Exists(const std::string &path) {
    std::error_code error;
    return !path.empty() && fs::is_regular_file(path, error);
}

bool Files::DirectoryExists(const std::string &path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::vector<uint8_t> Files::ReadAllBytes(const std::string &path) {
    std::string bytes = ReadWhole(path);
    return {bytes.begin(), bytes.end()};
}

std::string Files::ReadAllText(const std::string &path) {
    std::string text = ReadWhole(path);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    return text;
}

std::unique_ptr<std::istream> Files::OpenRead(const std::string &path) {
    // Checked up front so the message can tell a folder from a missing file, which the stream's
    // fail state does not.
    if (!Exists(path)) Fail("Could not open file", path, DirectoryExists(path) ? EISDIR : ENOENT);
    auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    // The stream classes do not promise to set errno, so 0 falls back to a general I/O error.
    if (!*stream) Fail("Could not open file", path, errno ? errno : EIO);
    return stream;
}

void Files::WriteAllBytes(const std::string &path, std::span<const uint8_t> bytes) {
    WriteAtomically(path, bytes.data(), bytes.size());
}

void Files::WriteAllText(const std::string &path, std::string_view text) {
    WriteAtomically(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

void Files::Delete(const std::string &path) {
    if (DirectoryExists(path)) Fail("Could not delete file", path, EISDIR);
    // ENOENT is the one failure let through, which also covers a file that vanished after the
    // check above.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) Fail("Could not delete file", path, errno);
}

void Files::CreateDirectory(const std::string &path) {
    std::error_code error;
    fs::create_directories(path, error);
    if (error) Fail("Could not create folder", path, error);
    // Confirms that a folder really stands at the path, whatever create_directories reported.
    if (!DirectoryExists(path)) Fail("Could not create folder", path, EEXIST);
}

void Files::DeleteDirectory(const std::string &path) {
    std::error_code error;
    // Symbolic links under the folder are removed as links; their targets stay.
    fs::remove_all(path, error);
    if (error) Fail("Could not delete folder", path, error);
}

std::vector<std::string> Files::ListFiles(const std::string &folder, bool recursive) {
    if (!DirectoryExists(folder)) Fail("Could not list folder", folder, ENOENT);
    std::vector<std::string> names;
    std::error_code error;
    // Generic because the recursive and the flat iterator are different types.
    auto collect = [&](auto it) {
        for (const auto &entry : it) {
            std::error_code ignored;
            // An entry whose type cannot be read counts as not regular and is left out, without
            // failing the listing.
            if (entry.is_regular_file(ignored)) names.push_back(Relative(entry.path(), folder));
        }
    };
    if (recursive)
        collect(fs::recursive_directory_iterator(folder, error));
    else
        collect(fs::directory_iterator(folder, error));
    if (error) Fail("Could not list folder", folder, error);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Files::ListDirectories(const std::string &folder) {
    if (!DirectoryExists(folder)) Fail("Could not list folder", folder, ENOENT);
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        std::error_code ignored;
        if (entry.is_directory(ignored)) names.push_back(entry.path().filename().string());
    }
    if (error) Fail("Could not list folder", folder, error);
    std::sort(names.begin(), names.end());
    return names;
}

std::string Files::GetFileName(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Files::GetDirectoryName(std::string_view path) {
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // The plain cut would give "" for "/a.txt", which callers read as "no folder".
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

std::string Files::JoinUnder(const std::string &folder, std::string_view relative) {
    bool unsafe = relative.empty() || relative.front() == '/' || relative.find('\0') != std::string_view::npos;
    // Compares whole segments: "a/../b" is refused at its second segment, while "a..b" passes. For
    // the last segment find returns npos, which min turns into the size, so start then passes the
    // end and the loop stops.
    for (size_t start = 0; !unsafe && start <= relative.size();) {
        size_t end = std::min(relative.find('/', start), relative.size());
        if (relative.substr(start, end - start) == "..") unsafe = true;
        start = end + 1;
    }
    if (unsafe) {
        std::string shown; // a NUL would cut the message short
        for (char c : relative) shown += c ? std::string(1, c) : std::string("\\0");
        throw ZemraException("Unsafe file name '" + shown + "'");
    }
    if (folder.empty()) return std::string(relative);
    // A folder that already ends in a slash gets no second one.
    return folder.back() == '/' ? folder + std::string(relative) : folder + "/" + std::string(relative);
}

std::string Files::ToFileUrl(const std::string &path) {
    if (path.empty()) return {};
    return "file://" + (path.front() == '/' ? path : fs::absolute(path).generic_string());
}

} // namespace zemra
