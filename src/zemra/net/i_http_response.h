// What a transport hands back for one request: status code, the converted body, the error text of a
// failure and the response headers. EmptyHttpResponse is the null object (code 0, all empty).
// Read on the main thread, from the listener's callback or later (responses are shared).
#pragma once

#include "zemra/net/http_types.h"

#include <cstdint>
#include <string>

namespace zemra {

class IHttpResponse {
public:
    virtual ~IHttpResponse() = default;
    virtual int32_t StatusCode() const = 0;
    virtual const HttpData &Data() const = 0;
    // Empty on success; a readable message on every failure.
    virtual const std::string &Error() const = 0;
    // One "name:value\n" line per header.
    virtual std::string Headers() const = 0;
    // The header's value, "" when absent.
    virtual std::string GetHeader(const std::string &name) const = 0;
};

class EmptyHttpResponse : public IHttpResponse {
public:
    int32_t StatusCode() const override { return 0; }
    const HttpData &Data() const override { return _data; }
    const std::string &Error() const override { return _empty; }
    std::string Headers() const override { return {}; }
    std::string GetHeader(const std::string &) const override { return {}; }

private:
    HttpData _data;
    std::string _empty;
};

} // namespace zemra
