// The net client's transport over one HttpRequest: HttpManager's IHttpRequest and the response it
// reports. The game installs it with HttpManager::SetHttpRequestCreator(EngineHttp::Create). It
// escapes the URL, converts the body by response type and reports exactly once, on a later frame
// on the main thread, unless aborted silently. One object serves one request. The rules are below.
#pragma once

#include "zemra/assets/http_request.h"
#include "zemra/net/i_http_request.h"

#include <memory>
#include <string>

// Send: the headers are set pair by pair (an odd-length list, or a method other than Get, Post and
// Head, throws ZemraException before anything is sent: "目前不支持（<method>）http请求方式" for
// the method); the URL is sent with what a URI may not hold percent-escaped (reserved characters
// and existing escapes kept). On success the body becomes Data by the response type (Json parsed,
// Text as text, ArrayBuffer as bytes) and Complete is reported; a body that does not parse as JSON
// reports Error with the parser's message in Error(), as every transport failure does (the HTTP
// request's error text, the code in StatusCode()). After reporting, the request leaves
// HttpManager's active list. Abort(true) drops the callbacks first, so nothing is reported (the
// object stays in the active list until DestroyActiveHttps); Abort(false) reports an error.
namespace zemra {

class EngineHttp : public IHttpRequest, public IHttpResponse, public std::enable_shared_from_this<EngineHttp> {
public:
    static std::shared_ptr<IHttpRequest> Create() { return std::make_shared<EngineHttp>(); }

    // IHttpRequest
    void SetTag(int32_t tag) override { _tag = tag; }
    int32_t Tag() const override { return _tag; }
    void SetTimeout(int32_t seconds) override { _timeout = seconds; }
    int32_t Timeout() const override { return _timeout; }
    std::shared_ptr<IHttpResponse> Response() override { return shared_from_this(); }
    void SetNetCallback(NetCallback callback) override { _callback = std::move(callback); }
    void Send(const std::string &url, const std::optional<std::string> &data = std::nullopt,
              HttpRequestMethod method = HttpRequestMethod::Get, HttpResponseType responseType = HttpResponseType::Json,
              const std::vector<std::string> &headers = {}) override;
    void Abort(bool silent) override;

    // IHttpResponse
    int32_t StatusCode() const override { return _http.ResponseCode(); }
    const HttpData &Data() const override { return _data; }
    const std::string &Error() const override { return _error.empty() ? _http.Error() : _error; }
    std::string Headers() const override { return _http.GetAllResponseHeaders(); }
    std::string GetHeader(const std::string &name) const override { return _http.GetResponseHeader(name).value_or(""); }

    std::shared_ptr<IHttpRequest> Request() { return shared_from_this(); }
    // The escaped URL that was sent.
    const std::string &Url() const { return _url; }

private:
    void OnHttpComplete();
    void OnHttpError();
    void ClearCallbacks();

    int32_t _tag = 0;
    int32_t _timeout = HttpRequest::DefaultTimeout;
    NetCallback _callback;
    HttpResponseType _responseType = HttpResponseType::Json;
    HttpData _data;
    std::string _url;
    HttpRequest _http;
    std::string _error; // a body that could not be converted
};

} // namespace zemra
