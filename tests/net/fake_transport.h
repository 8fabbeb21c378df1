// A transport for HttpManager's own rules: it records what each request was sent with and reports
// only when the test says so, like a real one would (listed while in flight, removed on report).
#pragma once

#include "zemra/net/http_manager.h"
#include "zemra/net/i_http_request.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra::test {

class FakeHttpRequest : public IHttpRequest,
                        public IHttpResponse,
                        public std::enable_shared_from_this<FakeHttpRequest> {
public:
    void SetTag(int32_t tag) override { tag_ = tag; }
    int32_t Tag() const override { return tag_; }
    void SetTimeout(int32_t seconds) override { timeout = seconds; }
    int32_t Timeout() const override { return timeout; }
    std::shared_ptr<IHttpResponse> Response() override { return shared_from_this(); }
    void SetNetCallback(NetCallback value) override { callback = std::move(value); }
    void Send(const std::string &sentUrl, const std::optional<std::string> &sentData, HttpRequestMethod sentMethod,
              HttpResponseType sentType, const std::vector<std::string> &sentHeaders) override {
        url = sentUrl;
        data = sentData;
        method = sentMethod;
        responseType = sentType;
        headers = sentHeaders;
        HttpManager::Add(shared_from_this());
    }
    void Abort(bool silent) override {
        aborts.push_back(silent);
        if (silent) callback = nullptr;
    }

    int32_t StatusCode() const override { return code; }
    const HttpData &Data() const override { return body; }
    const std::string &Error() const override { return error; }
    std::string Headers() const override { return {}; }
    std::string GetHeader(const std::string &) const override { return {}; }

    // Reports as the transport would: the end of a request reports once, then leaves the list.
    void Report(NetEventType type) {
        auto self = shared_from_this();
        auto report = callback;
        if (type != NetEventType::Progress) callback = nullptr;
        if (report) report(type, self);
        if (type != NetEventType::Progress) HttpManager::Remove(this);
    }

    std::string url;
    std::optional<std::string> data;
    HttpRequestMethod method = HttpRequestMethod::Get;
    HttpResponseType responseType = HttpResponseType::Text;
    std::vector<std::string> headers;
    int32_t timeout = 0;
    std::vector<bool> aborts;
    NetCallback callback;
    int32_t code = 200;
    HttpData body;
    std::string error;

private:
    int32_t tag_ = 0;
};

// Installs itself as HttpManager's transport and keeps every request made.
struct FakeTransport {
    FakeTransport() {
        HttpManager::SetHttpRequestCreator([this] {
            made.push_back(std::make_shared<FakeHttpRequest>());
            return made.back();
        });
    }
    std::vector<std::shared_ptr<FakeHttpRequest>> made;
};

} // namespace zemra::test
