// The framework's exception: thrown for misuse (a name registered twice, an object recycled
// twice, a buffer read out of range) with a fixed message. Long operations never throw; they
// report through a request's result and error instead. A leaf header: platform code may use it.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace zemra {

class ZemraException : public std::runtime_error {
public:
    explicit ZemraException(const std::string &message) : std::runtime_error(message) {}
    ZemraException(const std::string &message, std::exception_ptr innerException)
        : std::runtime_error(message), _innerException(std::move(innerException)) {}

    std::string Message() const { return what(); }
    // The exception this one wraps, or null.
    const std::exception_ptr &InnerException() const { return _innerException; }

private:
    std::exception_ptr _innerException;
};

} // namespace zemra
