/*
 * Hands each message on unchanged to the static Debugger call of its severity, testing the
 * assertion condition here because LogAssertion receives only the text.
 */
#include "zemra/core/default_logger.h"

#include "zemra/core/debugger.h"

namespace zemra {

void DefaultLogger::Log(const std::string &message) { Debugger::Log(message); }
void DefaultLogger::Warn(const std::string &message) { Debugger::LogWarning(message); }
void DefaultLogger::Error(const std::string &message) { Debugger::LogError(message); }
void DefaultLogger::Assert(bool condition, const std::string &message) {
    if (!condition) Debugger::LogAssertion(message);
}

} // namespace zemra
