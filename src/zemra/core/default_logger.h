// The sink the module host installs: forwards every Logger call to the level-filtered Debugger.
// Installed once by the game entry through Logger::SetLogger; holds no state of its own.
#pragma once

#include "zemra/core/logger.h"

namespace zemra {

class DefaultLogger : public ILogger {
public:
    void Log(const std::string &message) override;
    void Warn(const std::string &message) override;
    void Error(const std::string &message) override;
    // Reaches Debugger::LogAssertion only when the condition is false.
    void Assert(bool condition, const std::string &message) override;
};

} // namespace zemra
