// The listener of one HttpManager request: OnComplete or OnError, once, from Timer::Global() on a
// later frame (never inside the transport's callback). Main thread only.
#pragma once

#include "zemra/net/i_http_response.h"

#include <memory>

namespace zemra {

class INetEvent {
public:
    virtual ~INetEvent() = default;
    virtual void OnComplete(const std::shared_ptr<IHttpResponse> &response) = 0;
    virtual void OnError(const std::shared_ptr<IHttpResponse> &response) = 0;
};

} // namespace zemra
