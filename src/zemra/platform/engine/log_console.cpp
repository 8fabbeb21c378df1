/*
 * Sends log entries to stderr and to a list of registered sinks. The level helpers and both
 * exception forms build a LogEntry and end in Write, the one place that delivers it. LogCapture is
 * a sink with a lifetime: it registers itself on construction, gathers entries and unregisters on
 * destruction. It shares the stderr counter with SetStderr, so every increment needs its matching
 * decrement.
 */
#include "zemra/platform/engine/log_console.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_name.h"

#include <cstdio>
#include <utility>

namespace zemra {
namespace {

// Write prints to stderr only while stderrOff is 0. A count lets captures nest and end in whatever
// order.
struct State {
    std::vector<std::pair<int, LogConsole::Sink>> sinks;
    int nextId = 1;
    int stderrOff = 0; // captures that silence stderr, plus one when switched off
    bool stderrSwitchedOff = false;
};

State &TheState() {
    static State state;
    // Subtracts only the switch's own share, so captures still alive keep stderr silent.
    static const bool registered = ResetRegistry::Register("LogConsole", [] {
        // Sinks belong to live captures; keep them, only restore the switch.
        if (state.stderrSwitchedOff) --state.stderrOff;
        state.stderrSwitchedOff = false;
    });
    (void)registered;
    return state;
}

} // namespace

std::string ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    case LogLevel::Exception:
        return "exception";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "?";
}

std::string LogConsole::Format(const LogEntry &entry) {
    std::string text = std::string("[") + ToString(entry.level) + "] " + entry.message;
    if (!entry.context.empty()) text += " (" + entry.context + ")";
    return text;
}

void LogConsole::Write(const LogEntry &entry) {
    auto &state = TheState();
    if (state.stderrOff == 0) std::fprintf(stderr, "%s\n", Format(entry).c_str());
    // Copy: a sink may add or remove sinks.
    auto sinks = state.sinks;
    // Runs over the copy, so a sink added during this loop gets its first entry with the next
    // Write.
    for (auto &[id, sink] : sinks) sink(entry);
}

void LogConsole::Info(const std::string &message, const std::string &context) {
    Write({LogLevel::Info, message, context});
}
void LogConsole::Warning(const std::string &message, const std::string &context) {
    Write({LogLevel::Warning, message, context});
}
void LogConsole::Error(const std::string &message, const std::string &context) {
    Write({LogLevel::Error, message, context});
}

void LogConsole::Exception(const std::exception &e, const std::string &context) {
    Write({LogLevel::Exception, TypeName(e) + ": " + e.what(), context});
}

void LogConsole::Exception(std::exception_ptr e, const std::string &context) {
    // A null pointer holds no exception and rethrowing it is undefined, so nothing is logged.
    if (!e) return;
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        Exception(ex, context);
    } catch (...) {
        // Something not derived from std::exception was thrown, so there is no text to show.
        Write({LogLevel::Exception, "unknown exception", context});
    }
}

int LogConsole::AddSink(Sink sink) {
    auto &state = TheState();
    // Ids only count up, even across a reset, so an old id does not match a newer sink.
    int id = state.nextId++;
    state.sinks.emplace_back(id, std::move(sink));
    return id;
}

void LogConsole::RemoveSink(int id) {
    auto &sinks = TheState().sinks;
    for (auto it = sinks.begin(); it != sinks.end(); ++it)
        if (it->first == id) {
            // Erasing invalidates the iterator, hence the immediate return. An unknown id falls
            // through without effect.
            sinks.erase(it);
            return;
        }
}

void LogConsole::SetStderr(bool enabled) {
    auto &state = TheState();
    // Repeating the current setting must not move the counter. With one capture alive, switching
    // off takes it from 1 to 2; the capture's end leaves 1, and stderr stays silent until switched
    // on.
    if (enabled == !state.stderrSwitchedOff) return;
    state.stderrSwitchedOff = !enabled;
    state.stderrOff += enabled ? -1 : 1;
}

LogCapture::LogCapture(bool silenceStderr) : _silenced(silenceStderr) {
    // The sink holds this object's address, which is why the class cannot be copied.
    _sink = LogConsole::AddSink([this](const LogEntry &entry) { _entries.push_back(entry); });
    if (_silenced) ++TheState().stderrOff;
}

LogCapture::~LogCapture() {
    LogConsole::RemoveSink(_sink);
    if (_silenced) --TheState().stderrOff;
}

std::vector<std::string> LogCapture::Messages(LogLevel level) const {
    std::vector<std::string> out;
    for (const auto &entry : _entries)
        if (entry.level == level) out.push_back(entry.message);
    return out;
}

// Plain, case-sensitive substring search; an empty text matches every entry of the level.
bool LogCapture::Contains(LogLevel level, const std::string &text) const {
    for (const auto &entry : _entries)
        if (entry.level == level && entry.message.find(text) != std::string::npos) return true;
    return false;
}

} // namespace zemra
