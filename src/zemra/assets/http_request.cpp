/*
 * Wraps one WebRequest for a single send and sorts its end into success or failure. Send hands
 * over the settings and a completion handler; OnWebRequestCompleted then runs OnError or
 * OnSuccess, followed by OnComplete, and disposes of the request. A handler may destroy this
 * object, so _alive serves as a token whose expiry tells that the members are gone.
 */
#include "zemra/assets/http_request.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/formats/utf8.h"

namespace zemra {

HttpRequest::HttpRequest() : _webRequest(WebRequest::Create("GET", "")), _alive(std::make_shared<bool>(true)) {}

HttpRequest::~HttpRequest() { _webRequest->Dispose(); }

void HttpRequest::Send(const std::string &method, const std::string &url, const std::optional<std::string> &data,
                       int timeout) {
    if (_webRequest->IsSent() || _webRequest->IsDisposed())
        throw ZemraException("HttpRequest: a request is sent once (" + url + ")");
    _webRequest->SetMethod(method);
    _webRequest->SetUrl(url);
    _webRequest->SetTimeout(timeout);
    // A body is sent as JSON whatever it holds; an empty string still counts as a body, and only a
    // missing value sends none.
    if (data) _webRequest->SetUploadData(Utf8::Sanitize(*data), "application/json");
    std::weak_ptr<bool> alive = _alive;
    // The handler holds a bare this, so it checks the token first and does nothing once the object
    // is gone.
    _webRequest->SetCompleted([this, alive](WebRequest &) {
        if (!alive.expired()) OnWebRequestCompleted();
    });
    _webRequest->Send();
}

void HttpRequest::OnWebRequestCompleted() {
    std::weak_ptr<bool> alive = _alive;
    // A second owner, so the request outlives this object if a handler destroys it.
    std::shared_ptr<WebRequest> request = _webRequest;
    // Disposed whatever a callback does, even when it throws or destroys this object.
    struct DisposeAtEnd {
        std::shared_ptr<WebRequest> request;
        ~DisposeAtEnd() { request->Dispose(); }
    } disposeAtEnd{request};

    long code = request->ResponseCode();
    bool failed = request->IsHttpError() || request->IsNetworkError() || !request->IsDone() ||
                  (code != 200 && code != 204 && code != 0);
    // A 201 without an error flag still counts as failed. It has no error text of its own, so the
    // status line is used, or "HTTP response code 201" when that is empty.
    if (failed && request->Error().empty())
        _codeError =
            request->StatusLine().empty() ? "HTTP response code " + std::to_string(code) : request->StatusLine();
    // Run from a copy, since the handler may clear the member it was called from, as EngineHttp
    // does.
    auto first = failed ? OnError : OnSuccess;
    if (first) first();
    if (alive.expired()) return;
    // Read only now, so a handler that cleared OnComplete in the first call prevents the second.
    auto complete = OnComplete;
    if (complete) complete();
}

void HttpRequest::SetRequestHeader(const std::string &name, const std::string &value) {
    _webRequest->SetRequestHeader(name, value);
}

std::optional<std::string> HttpRequest::GetResponseHeader(const std::string &name) const {
    return _webRequest->GetResponseHeader(name);
}

// Gives one "name:value" line per header, each ended by a newline, and an empty string when there
// are none.
std::string HttpRequest::GetAllResponseHeaders() const {
    std::string all;
    for (const auto &[name, value] : _webRequest->ResponseHeaders()) all += name + ":" + value + "\n";
    return all;
}

void HttpRequest::Abort() {
    // A finished request is left alone, so a late abort does not disturb its result.
    if (!_webRequest->IsDone()) _webRequest->Abort();
}

int HttpRequest::ResponseCode() const { return static_cast<int>(_webRequest->ResponseCode()); }
const std::string &HttpRequest::ResponseData() const { return _webRequest->Data(); }
std::string HttpRequest::ResponseText() const { return _webRequest->Text(); }
float HttpRequest::DownloadProgress() const { return _webRequest->DownloadProgress(); }
const std::string &HttpRequest::Error() const { return _codeError.empty() ? _webRequest->Error() : _codeError; }

} // namespace zemra
