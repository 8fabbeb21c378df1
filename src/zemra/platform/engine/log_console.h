// The engine's log console: info, warning, error and exception entries, each optionally naming a
// context object. Entries go to every installed sink; the default sink writes them to stderr with a
// level prefix ("[info] ", "[warning] ", ...). LogCapture collects entries for tests (and, by
// default, keeps them off stderr). Platform code and the boot log here directly; the framework logs
// through Logger, which reaches here through Debugger. Main thread only.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace zemra {

enum class LogLevel { Info, Warning, Error, Exception };
std::string ToString(LogLevel level);

struct LogEntry {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context; // name of the context object, empty when none
};

class LogConsole {
public:
    static void Info(const std::string &message, const std::string &context = {});
    static void Warning(const std::string &message, const std::string &context = {});
    static void Error(const std::string &message, const std::string &context = {});
    // The entry's message is the exception's type and text ("ZemraException: text").
    static void Exception(const std::exception &e, const std::string &context = {});
    static void Exception(std::exception_ptr e, const std::string &context = {});
    static void Write(const LogEntry &entry);

    using Sink = std::function<void(const LogEntry &)>;
    // Adds a sink; returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    // Turns the stderr sink on or off (on by default and after a reset).
    static void SetStderr(bool enabled);
    // The text form the stderr sink writes: "[level] message" plus " (context)" when set.
    static std::string Format(const LogEntry &entry);
};

// Collects every entry written while it lives.
class LogCapture {
public:
    explicit LogCapture(bool silenceStderr = true);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const std::vector<LogEntry> &Entries() const { return _entries; }
    std::vector<std::string> Messages(LogLevel level) const;
    // True when some entry of this level contains the text.
    bool Contains(LogLevel level, const std::string &text) const;
    void Clear() { _entries.clear(); }

private:
    std::vector<LogEntry> _entries;
    int _sink;
    bool _silenced;
};

} // namespace zemra
