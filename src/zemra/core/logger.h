// The framework's log façade: a static front with a replaceable sink. Until a sink is installed
// (the module host installs DefaultLogger when it is created) every call is silent. Main thread only.
#pragma once

#include <memory>
#include <string>

namespace zemra {

class ILogger {
public:
    virtual ~ILogger() = default;
    virtual void Log(const std::string &message) = 0;
    virtual void Warn(const std::string &message) = 0;
    virtual void Error(const std::string &message) = 0;
    virtual void Assert(bool condition, const std::string &message) = 0;
};

class Logger {
public:
    // Installs the sink (null removes it).
    static void SetLogger(std::shared_ptr<ILogger> logger);
    static ILogger *Current();

    static void Log(const std::string &message);
    static void Warn(const std::string &message);
    static void Error(const std::string &message);
    static void Assert(bool condition, const std::string &message);
};

} // namespace zemra
