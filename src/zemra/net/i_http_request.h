// One transport request as HttpManager drives it: created by HttpManager's HttpRequestCreator,
// given a callback and a timeout, sent once, reporting exactly once (Error or Complete) unless it is
// aborted silently. The framework's own implementation is EngineHttp. Main thread only.
#pragma once

#include "zemra/net/i_http_response.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zemra {

using NetCallback = std::function<void(NetEventType, const std::shared_ptr<IHttpResponse> &)>;

class IHttpRequest {
public:
    virtual ~IHttpRequest() = default;
    virtual void SetTag(int32_t tag) = 0;
    virtual int32_t Tag() const = 0;
    // Whole seconds.
    virtual void SetTimeout(int32_t seconds) = 0;
    virtual int32_t Timeout() const = 0;
    virtual std::shared_ptr<IHttpResponse> Response() = 0;
    virtual void SetNetCallback(NetCallback callback) = 0;
    // `headers` is a flat list of name, value pairs.
    virtual void Send(const std::string &url, const std::optional<std::string> &data = std::nullopt,
                      HttpRequestMethod method = HttpRequestMethod::Get,
                      HttpResponseType responseType = HttpResponseType::Json,
                      const std::vector<std::string> &headers = {}) = 0;
    // Silent: nothing is reported afterwards. Otherwise the request reports an error.
    virtual void Abort(bool silent) = 0;
};

} // namespace zemra
