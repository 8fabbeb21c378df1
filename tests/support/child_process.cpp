#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

extern char **environ;

namespace zemra::test {

using Clock = std::chrono::steady_clock;

std::string FindProgram(const std::string &name) {
    if (name.find('/') != std::string::npos) return name;
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/sbin";
    std::stringstream folders(path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (folder.empty()) continue;
        auto candidate = std::filesystem::path(folder) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

std::unique_ptr<ChildProcess> ChildProcess::Start(const std::vector<std::string> &argv, std::string *error,
                                                  const std::string &outputFile) {
    const std::string program = argv.empty() ? "" : FindProgram(argv[0]);
    if (program.empty()) {
        if (error) *error = "no program " + (argv.empty() ? std::string("(none)") : argv[0]) + " found";
        return nullptr;
    }
    int pipeFds[2] = {-1, -1};
    int outFd = -1;
    if (outputFile.empty()) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            if (error) *error = std::string("pipe: ") + std::strerror(errno);
            return nullptr;
        }
        outFd = pipeFds[1];
    } else {
        outFd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (outFd < 0) {
            if (error) *error = "cannot write " + outputFile + ": " + std::strerror(errno);
            return nullptr;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    std::vector<char *> args;
    for (const auto &arg : argv) args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    if (failed != 0) {
        if (pipeFds[0] >= 0) ::close(pipeFds[0]);
        if (error) *error = "cannot start " + program + ": " + std::strerror(failed);
        return nullptr;
    }
    auto child = std::unique_ptr<ChildProcess>(new ChildProcess());
    child->_pid = pid;
    child->_out = pipeFds[0];
    return child;
}

ChildProcess::~ChildProcess() {
    if (!_status && _pid > 0) {
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
    if (_out >= 0) ::close(_out);
}

void ChildProcess::Signal(int signal) const {
    if (!_status && _pid > 0) ::kill(_pid, signal);
}

bool ChildProcess::ReadSome(std::chrono::milliseconds timeout) {
    if (_out < 0) return false;
    pollfd fd{_out, POLLIN, 0};
    int ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[8192];
    ssize_t got = ::read(_out, buffer, sizeof buffer);
    if (got > 0) {
        _output.append(buffer, static_cast<size_t>(got));
        return true;
    }
    if (got < 0 && errno == EINTR) return true;
    ::close(_out);
    _out = -1;
    return false;
}

bool ChildProcess::WaitForLine(const std::string &text, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    size_t searched = 0; // where the first line not yet searched starts
    for (;;) {
        // A line counts once it is whole.
        auto lineEnd = _output.rfind('\n');
        if (lineEnd != std::string::npos && lineEnd >= searched) {
            auto at = _output.find(text, searched);
            if (at != std::string::npos && at + text.size() <= lineEnd) return true;
            searched = lineEnd + 1;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(100)))) return false;
    }
}

bool ChildProcess::Running() {
    if (_status) return false;
    int status = 0;
    if (::waitpid(_pid, &status, WNOHANG) != _pid) return true;
    _status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return false;
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    while (_out >= 0 && Clock::now() < end) ReadSome(std::chrono::milliseconds(100));
    while (Running()) {
        if (Clock::now() >= end) return std::nullopt;
        ::poll(nullptr, 0, 5); // the output has closed; the exit follows at once
    }
    return _status;
}

} // namespace zemra::test
