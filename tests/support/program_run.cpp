/*
 * Runs each command through a shell pipe, collects its output, then decodes the wait status.
 */
#include "support/program_run.h"

#include <cstdio>
#include <sys/wait.h>

namespace zemra::test {

std::string ProgramRun::LastLine() const {
    // Works on a copy: "one\ntwo\n\n" is trimmed to "one\ntwo", which gives "two".
    std::string text = output;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    auto newline = text.rfind('\n');
    return newline == std::string::npos ? text : text.substr(newline + 1);
}

ProgramRun RunProgram(const std::string &program, const std::string &arguments) {
    std::string command = std::string(ZEMRA_BINARY_DIR) + "/bin/" + program + " " + arguments + " 2>&1";
    ProgramRun run;
    FILE *pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, got);
    // pclose waits for the shell and returns an encoded wait status, so the macros must extract
    // the exit code.
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string Quoted(const std::filesystem::path &path) { return "'" + path.string() + "'"; }

} // namespace zemra::test
