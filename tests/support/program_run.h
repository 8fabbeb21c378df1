// Runs one of the built programs (build/<mode>/bin/) as a person would from a shell, and gives back
// its exit status and everything it printed (stdout and stderr interleaved). Arguments are passed
// through the shell as written, so tests quote paths themselves (Quoted).
#pragma once

#include <filesystem>
#include <string>

namespace zemra::test {

struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string output;
    // The last non-empty line of the output.
    std::string LastLine() const;
};

ProgramRun RunProgram(const std::string &program, const std::string &arguments);
// A path in single quotes for the shell.
std::string Quoted(const std::filesystem::path &path);

} // namespace zemra::test
