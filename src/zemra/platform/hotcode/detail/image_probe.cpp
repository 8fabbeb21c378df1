/*
 * Starts the probe program with a code image on descriptor 3 and a pipe on descriptor 4, and turns
 * the way it ends into an error text. The parent polls for the exit until the deadline and kills
 * the child when that passes. Otherwise the wait status decides: exit code 0 gives an empty
 * string, 10 means the loader refused the image and the pipe may hold the reason, and other
 * endings count as a crash. The caller keeps ownership of `fd`; only a duplicate of it is closed
 * here.
 */
#include "zemra/platform/hotcode/detail/image_probe.h"

#include <fmt/format.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace zemra::detail {
namespace {

constexpr int ImageFd = 3;  // where the probe finds the image
constexpr int ReasonFd = 4; // where it writes the loader's reason for refusing it

struct Actions {
    posix_spawn_file_actions_t actions;
    Actions() { posix_spawn_file_actions_init(&actions); }
    ~Actions() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

std::string FindProbeProgram() {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    // The executable's own directory wins; for /opt/game/lib/app the second candidate normalises
    // to /opt/game/bin/zemra-image-probe.
    for (const auto &candidate : {self.parent_path() / "zemra-image-probe", self.parent_path() / ".." / "bin" / "zemra-image-probe"})
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.lexically_normal().string();
    return {};
}

std::string ProbeImage(int fd, const std::string &program, double timeLimitSeconds) {
    if (program.empty()) return "the image probe zemra-image-probe is not installed beside this program";
    // The image must reach the child as fd 3 without close-on-exec; dup2 onto itself would keep the flag.
    int source = fd;
    if (fd == ImageFd) source = ::fcntl(fd, F_DUPFD_CLOEXEC, ImageFd + 1);
    if (source < 0) return fmt::format("the image probe cannot be started: {}", std::strerror(errno));
    int reason[2];
    // Nonblocking, so the read below cannot hang if a descendant of the probe still holds the
    // write end open.
    if (::pipe2(reason, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (source != fd) ::close(source);
        return fmt::format("the image probe cannot be started: {}", std::strerror(errno));
    }
    struct Closer {
        int *fds;
        ~Closer() {
            ::close(fds[0]);
            if (fds[1] >= 0) ::close(fds[1]);
        }
    } closer{reason};
    Actions files;
    posix_spawn_file_actions_adddup2(&files.actions, source, ImageFd);
    posix_spawn_file_actions_adddup2(&files.actions, reason[1], ReasonFd);
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 2, "/dev/null", O_WRONLY, 0);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno, and takes the path as
    // given without searching PATH.
    int spawned = posix_spawn(&pid, program.c_str(), &files.actions, nullptr, argv, environ);
    if (source != fd) ::close(source);
    ::close(reason[1]);
    // Marks this end as closed, so that Closer does not close a number another thread may have
    // reused.
    reason[1] = -1;
    if (spawned != 0) return fmt::format("the image probe cannot be started: {}", std::strerror(spawned));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeLimitSeconds);
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return fmt::format("the image probe was lost: {}", std::strerror(errno));
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            // A killed child must still be reaped or it stays a zombie; the wait is repeated when
            // a signal interrupts it.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return fmt::format("it did not finish loading within {} s", timeLimitSeconds);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (WIFSIGNALED(status)) return fmt::format("it crashed a test load (signal {})", WTERMSIG(status));
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 10) {
        // Not tried again here: what one process's loader refuses, this one's might bind differently.
        char why[512];
        // One read takes at most 511 bytes; the string is built from the count, so it needs no
        // terminator.
        ssize_t n = ::read(reason[0], why, sizeof why - 1);
        return fmt::format("the system loader refused it: {}", n > 0 ? std::string(why, static_cast<size_t>(n)) : "no reason given");
    }
    if (code != 0) return fmt::format("it crashed a test load (exit status {})", code);
    return {};
}

} // namespace zemra::detail
