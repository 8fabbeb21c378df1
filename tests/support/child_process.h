// A program started as a child of the test, running beside it: its output (stdout and stderr
// together) is read as it comes, so a test can act once a given line appears (stop a server, kill
// the program) and then wait for the end. Waits are bounded and end early when the child exits.
// The destructor kills (SIGKILL) and reaps a child still running. Test thread only.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra::test {

class ChildProcess {
public:
    // argv[0] is a path or a name looked up in PATH; nullptr (with `error`) when it cannot start.
    // With `outputFile`, the output goes there (nobody reads it) instead of the pipe.
    static std::unique_ptr<ChildProcess> Start(const std::vector<std::string> &argv, std::string *error,
                                               const std::string &outputFile = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t Pid() const { return _pid; }
    // Reads until a line containing `text` has appeared (true), or the child ends or the time
    // passes (false). Lines read earlier count too.
    bool WaitForLine(const std::string &text, std::chrono::milliseconds timeout);
    // Everything read so far.
    const std::string &Output() const { return _output; }
    void Signal(int signal) const;
    // Reads the rest and reaps the child: its exit status, or -1 when a signal ended it, or nullopt
    // when it is still running after `timeout`.
    std::optional<int> Wait(std::chrono::milliseconds timeout = std::chrono::minutes(4));
    // Reaps the child if it has ended, without waiting.
    bool Running();

private:
    ChildProcess() = default;
    // Reads what is there within `timeout`; false at the end of the output.
    bool ReadSome(std::chrono::milliseconds timeout);

    pid_t _pid = -1;
    int _out = -1;
    std::optional<int> _status;
    std::string _output;
};

// The first executable named `name` in PATH, then in /usr/sbin and /sbin; empty when none.
std::string FindProgram(const std::string &name);

} // namespace zemra::test
