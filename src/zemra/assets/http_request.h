// HttpRequest: one engine web request behind three plain callbacks and the framework's success
// rule. Used by the asset updater and the net client's transport; callbacks come on a later frame
// on the main thread; misuse (sending twice) throws ZemraException. The full rules are below.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zemra {

class WebRequest;

// Success means no HTTP or network error, done, and code 200, 204 or 0. Completion order:
// OnSuccess or OnError, then OnComplete (read afresh, so a failure handler that clears it
// suppresses it), then the web request is disposed (its body freed; code, error and headers stay
// readable). A failure only by its code (201, 302 without a Location) has no engine error text:
// Error() then gives the status line, so no failure reads as an empty error. Destroying the object
// disposes a running request without callbacks, and is safe from inside a callback.
class HttpRequest {
public:
    static constexpr int DefaultTimeout = 5;

    std::function<void()> OnComplete;
    std::function<void()> OnSuccess;
    std::function<void()> OnError;

    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest &) = delete;
    HttpRequest &operator=(const HttpRequest &) = delete;

    // `data`, when given, is uploaded as its UTF-8 bytes with content type "application/json".
    void Send(const std::string &method, const std::string &url, const std::optional<std::string> &data = std::nullopt,
              int timeout = DefaultTimeout);
    void Get(const std::string &url, const std::optional<std::string> &data = std::nullopt,
             int timeout = DefaultTimeout) {
        Send("GET", url, data, timeout);
    }
    void Post(const std::string &url, const std::optional<std::string> &data = std::nullopt,
              int timeout = DefaultTimeout) {
        Send("POST", url, data, timeout);
    }
    void Head(const std::string &url, const std::optional<std::string> &data = std::nullopt,
              int timeout = DefaultTimeout) {
        Send("HEAD", url, data, timeout);
    }

    void SetRequestHeader(const std::string &name, const std::string &value);
    std::optional<std::string> GetResponseHeader(const std::string &name) const;
    // One "name:value\n" line per response header, in arrival order.
    std::string GetAllResponseHeaders() const;
    // Only while the request is not done; it then fails through OnError.
    void Abort();

    int ResponseCode() const;
    const std::string &ResponseData() const;
    std::string ResponseText() const;
    float DownloadProgress() const;
    const std::string &Error() const;

private:
    void OnWebRequestCompleted();

    std::shared_ptr<WebRequest> _webRequest;
    std::string _codeError;       // the status line of a failure by response code alone
    std::shared_ptr<bool> _alive; // lets a completion notice that a callback destroyed this object
};

} // namespace zemra
