// The one way our programs read their command line (CLI11), so that every program has the same
// --help layout and the same error style: "--help" prints the help on stdout (exit status 0); a
// bad command line prints "<program>: <what is wrong>", the usage lines and a pointer to --help on
// stderr, with exit status 2 (kBadArguments), which every program documents.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>

namespace zemra {

inline constexpr int kBadArguments = 2;

class CommandLine {
public:
    // `usage` holds the synopsis lines without the program name ("--cdn URL --package DIR [options]");
    // several lines, separated by '\n', for programs with subcommands. The footer ends the help
    // (the exit statuses); texts are printed as given, so callers break their own lines.
    CommandLine(std::string program, std::string usage, std::string description, std::string footer = "");

    CLI::App &App() { return _app; }

    // Parses the arguments. Returns nothing when the program should go on, otherwise the exit
    // status it should end with (0 after --help, kBadArguments after a parse error).
    std::optional<int> Parse(int argc, const char *const *argv);
    // Reports a bad command line found after parsing, in the same style; returns kBadArguments.
    int Fail(const std::string &message) const;

private:
    std::string UsageText() const;

    std::string _program, _usage;
    CLI::App _app;
};

} // namespace zemra
