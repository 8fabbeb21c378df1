// Sends requests through a replaceable transport factory and delivers their results on the main
// thread through Timer::Global(): 0.001 s after a success, 0.5 s after an error, to the request's
// INetEvent or, without one, as the global event "event_net" (NetEventType, response). Keeps the
// list of requests in flight; DestroyActiveHttps drops them all, and no callback runs after it.
// Static; main thread only; reset between tests. The full rules are below.
#pragma once

#include "zemra/net/i_http_request.h"
#include "zemra/net/i_net_event.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A transport request lives from Send until it reports (it then calls Remove) or is aborted. Its
// result is never handed over inside the transport's callback: SendComplete and SendError start a
// one-shot timer on Timer::Global(), and the listener runs when the game's timer fires. A failed
// request is also logged (URL, code and error, with the client's secrets masked), since a listener
// may swallow it. DestroyActiveHttps aborts every active request silently and also cancels the
// results already received but not yet delivered, so nothing reaches a listener after it.
namespace zemra {

using HttpRequestCreatorFn = std::function<std::shared_ptr<IHttpRequest>()>;

class HttpManager {
public:
    static constexpr const char *EventNet = "event_net";
    static constexpr float CompleteDelay = 0.001f;
    static constexpr float ErrorDelay = 0.5f;

    // The game installs its transport (EngineHttp); sending without one throws ZemraException.
    static void SetHttpRequestCreator(HttpRequestCreatorFn creator);
    static const HttpRequestCreatorFn &HttpRequestCreator();

    // `headers` is a flat list of name, value pairs; `timeout` in whole seconds.
    static std::shared_ptr<IHttpRequest> Send(HttpRequestMethod method, const std::string &url,
                                              const std::optional<std::string> &data, HttpResponseType responseType,
                                              std::shared_ptr<INetEvent> netEvent,
                                              const std::vector<std::string> &headers, int32_t timeout);
    static std::shared_ptr<IHttpRequest> Get(const std::string &url, HttpResponseType responseType,
                                             std::shared_ptr<INetEvent> netEvent,
                                             const std::vector<std::string> &headers, int32_t timeout) {
        return Send(HttpRequestMethod::Get, url, std::nullopt, responseType, std::move(netEvent), headers, timeout);
    }
    static std::shared_ptr<IHttpRequest> Post(const std::string &url, const std::optional<std::string> &data,
                                              HttpResponseType responseType, std::shared_ptr<INetEvent> netEvent,
                                              const std::vector<std::string> &headers, int32_t timeout) {
        return Send(HttpRequestMethod::Post, url, data, responseType, std::move(netEvent), headers, timeout);
    }
    static std::shared_ptr<IHttpRequest> Head(const std::string &url, HttpResponseType responseType,
                                              std::shared_ptr<INetEvent> netEvent,
                                              const std::vector<std::string> &headers, int32_t timeout) {
        return Send(HttpRequestMethod::Head, url, std::nullopt, responseType, std::move(netEvent), headers, timeout);
    }

    static void SendComplete(std::shared_ptr<IHttpResponse> response, std::shared_ptr<INetEvent> netEvent);
    static void SendError(std::shared_ptr<IHttpResponse> response, std::shared_ptr<INetEvent> netEvent);

    // Called by the transport: when it is sent, and when it has reported.
    static void Add(std::shared_ptr<IHttpRequest> request);
    static void Remove(const IHttpRequest *request);
    static void DestroyActiveHttps();

    static const std::vector<std::shared_ptr<IHttpRequest>> &ActiveHttps();
    // Results received and waiting for their timer.
    static size_t PendingDeliveries();
};

} // namespace zemra
