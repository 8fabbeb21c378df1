/*
 * Routes the static log calls to one shared sink and drops them while none is set.
 */
#include "zemra/core/logger.h"

#include "zemra/base/reset_registry.h"

namespace zemra {
namespace {

// A function-local static is built on first use, so even a call made during static initialisation
// finds it constructed.
std::shared_ptr<ILogger> &Sink() {
    static std::shared_ptr<ILogger> sink;
    static const bool registered = ResetRegistry::Register("Logger", [] { sink.reset(); });
    (void)registered;
    return sink;
}

} // namespace

// The previous sink is destroyed here unless someone else still shares it.
void Logger::SetLogger(std::shared_ptr<ILogger> logger) { Sink() = std::move(logger); }
ILogger *Logger::Current() { return Sink().get(); }

void Logger::Log(const std::string &message) {
    if (auto *sink = Current()) sink->Log(message);
}
void Logger::Warn(const std::string &message) {
    if (auto *sink = Current()) sink->Warn(message);
}
void Logger::Error(const std::string &message) {
    if (auto *sink = Current()) sink->Error(message);
}
void Logger::Assert(bool condition, const std::string &message) {
    if (auto *sink = Current()) sink->Assert(condition, message);
}

} // namespace zemra
