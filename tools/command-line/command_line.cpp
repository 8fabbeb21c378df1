/*
 * Wraps a CLI11 app so that help and errors share the same usage lines. UsageText builds those
 * lines once for the formatter, which puts them at the top of the help, and again for each Fail.
 * Parse turns CLI11's exceptions into an exit status, and parse errors go through Fail, as do
 * errors callers find later.
 */
#include "command-line/command_line.h"

#include <iostream>
#include <memory>
#include <sstream>

namespace zemra {
namespace {

// CLI11's layout, opened by our usage lines (in place of its generic "Usage: prog [OPTIONS]") and
// then the description, so that the help starts the way a bad command line's message ends.
class Formatter : public CLI::Formatter {
public:
    explicit Formatter(std::string usage) : _usage(std::move(usage)) { column_width(28); }
    // Left empty because make_usage already prints the description, which would otherwise appear
    // twice.
    std::string make_description(const CLI::App *) const override { return {}; }
    std::string make_usage(const CLI::App *app, std::string) const override {
        std::string description = app->get_description();
        return description.empty() ? _usage : _usage + "\n" + description + "\n";
    }

private:
    std::string _usage;
};

} // namespace

// Members are initialized in declaration order, so _program is already filled when _app and
// UsageText read it.
CommandLine::CommandLine(std::string program, std::string usage, std::string description, std::string footer)
    : _program(std::move(program)), _usage(std::move(usage)), _app(std::move(description), _program) {
    if (!footer.empty()) _app.footer(std::move(footer));
    _app.formatter(std::make_shared<Formatter>(UsageText()));
    _app.get_formatter()->label("REQUIRED", "(required)");
    _app.get_formatter()->label("TEXT", "TEXT");
}

std::string CommandLine::UsageText() const {
    std::ostringstream out;
    std::istringstream lines(_usage);
    bool first = true;
    // The usage "a\nb" of program p becomes "usage: p a" and, indented to match, "p b". An empty
    // line prints the bare program name.
    for (std::string line; std::getline(lines, line); first = false)
        out << (first ? "usage: " : "       ") << _program << (line.empty() ? "" : " ") << line << '\n';
    return out.str();
}

std::optional<int> CommandLine::Parse(int argc, const char *const *argv) {
    try {
        _app.parse(argc, argv);
        // The two help exceptions derive from ParseError, so they must be caught before it or
        // --help would end as an error.
        return std::nullopt;
    } catch (const CLI::CallForHelp &) {
        std::cout << _app.help();
        return 0;
    } catch (const CLI::CallForAllHelp &) {
        std::cout << _app.help("", CLI::AppFormatMode::All);
        return 0;
    } catch (const CLI::ParseError &e) {
        return Fail(e.what());
    }
}

int CommandLine::Fail(const std::string &message) const {
    std::cerr << _program << ": " << message << '\n'
              << UsageText() << "Run '" << _program << " --help' for the options.\n";
    return kBadArguments;
}

} // namespace zemra
