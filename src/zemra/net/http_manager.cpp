/*
 * Runs each request in two stages. Send makes a request from the installed creator and hooks a
 * callback into it; when the transport reports, that callback only queues a timer through Deliver,
 * and the timer calls the listener or raises the global event. The active requests and the queued
 * deliveries share one state object, which lets DestroyActiveHttps clear both.
 */
#include "zemra/net/http_manager.h"

#include "zemra/base/format.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/net/net_server.h"
#include "zemra/runtime/global_event.h"
#include "zemra/runtime/timer.h"

#include <algorithm>
#include <unordered_map>

namespace zemra {
namespace {

struct Manager {
    HttpRequestCreatorFn creator;
    std::vector<std::shared_ptr<IHttpRequest>> activeHttps;
    // Deliveries waiting for their timer, by a key of their own (the timer id is known only after
    // the callback that needs it is made).
    std::unordered_map<uint64_t, TimerId> pending;
    // Counts up and is not set back by DestroyActiveHttps, so a new delivery does not take the key
    // of a cancelled one.
    uint64_t nextKey = 0;
};

// The registration is a static initializer, so it happens once, on first use. The reset assigns
// over the same object, so references to it stay valid.
Manager &State() {
    static Manager manager;
    static const bool registered = ResetRegistry::Register("HttpManager", [] { manager = Manager{}; });
    (void)registered;
    return manager;
}

// The timer's closure owns the response and the listener, which keeps both alive until the
// delivery runs or is dropped.
void Deliver(float delay, NetEventType type, std::shared_ptr<IHttpResponse> response,
             std::shared_ptr<INetEvent> netEvent) {
    auto &state = State();
    uint64_t key = ++state.nextKey;
    TimerId id = Timer::Global().StartTimer(
        [key, type, response = std::move(response), netEvent = std::move(netEvent)] {
            // Erased before the listener runs, so that PendingDeliveries no longer counts this one
            // and a DestroyActiveHttps called from the listener does not try to stop the timer
            // being run.
            State().pending.erase(key);
            if (netEvent) {
                if (type == NetEventType::Complete)
                    netEvent->OnComplete(response);
                else
                    netEvent->OnError(response);
            } else {
                GlobalEvent::SendEvent(HttpManager::EventNet, type, response);
            }
        },
        delay);
    state.pending.emplace(key, id);
}

} // namespace

void HttpManager::SetHttpRequestCreator(HttpRequestCreatorFn creator) { State().creator = std::move(creator); }
const HttpRequestCreatorFn &HttpManager::HttpRequestCreator() { return State().creator; }

std::shared_ptr<IHttpRequest> HttpManager::Send(HttpRequestMethod method, const std::string &url,
                                                const std::optional<std::string> &data, HttpResponseType responseType,
                                                std::shared_ptr<INetEvent> netEvent,
                                                const std::vector<std::string> &headers, int32_t timeout) {
    const auto &creator = State().creator;
    if (!creator) throw ZemraException("HttpManager: no HttpRequestCreator is set (install the transport first)");
    std::shared_ptr<IHttpRequest> request = creator();
    if (!request) throw ZemraException("HttpManager: the HttpRequestCreator gave no request");
    // Set before Send, so a transport that reports from inside Send still finds its callback. The
    // closure holds the listener, so the request keeps it alive. Progress events match neither
    // branch and are dropped.
    request->SetNetCallback([netEvent = std::move(netEvent), method,
                             url](NetEventType type, const std::shared_ptr<IHttpResponse> &response) {
        if (type == NetEventType::Error) {
            Logger::Warn(NetServer::MaskSecrets(format("HttpManager: {0} {1} failed ({2}): {3}", ToString(method), url,
                                                       response ? response->StatusCode() : 0,
                                                       response ? response->Error() : std::string())));
            SendError(response, netEvent);
        } else if (type == NetEventType::Complete) {
            SendComplete(response, netEvent);
        }
    });
    request->SetTimeout(timeout);
    request->Send(url, data, method, responseType, headers);
    return request;
}

void HttpManager::SendComplete(std::shared_ptr<IHttpResponse> response, std::shared_ptr<INetEvent> netEvent) {
    Deliver(CompleteDelay, NetEventType::Complete, std::move(response), std::move(netEvent));
}

void HttpManager::SendError(std::shared_ptr<IHttpResponse> response, std::shared_ptr<INetEvent> netEvent) {
    Deliver(ErrorDelay, NetEventType::Error, std::move(response), std::move(netEvent));
}

void HttpManager::Add(std::shared_ptr<IHttpRequest> request) { State().activeHttps.push_back(std::move(request)); }

// An unknown request is ignored. That is the normal case for one aborted by DestroyActiveHttps,
// which has already emptied the list.
void HttpManager::Remove(const IHttpRequest *request) {
    auto &active = State().activeHttps;
    auto found = std::find_if(active.begin(), active.end(), [&](const auto &r) { return r.get() == request; });
    if (found == active.end()) return;
    // Unordered: the last one fills the hole.
    std::swap(*found, active.back());
    // May release the last reference to the request, so the pointer must not be used after this.
    active.pop_back();
}

void HttpManager::DestroyActiveHttps() {
    auto &state = State();
    // Taken out first: an abort may call back into Remove.
    auto active = std::move(state.activeHttps);
    // A moved-from vector has an unspecified content; clear makes it surely empty before the
    // aborts can reach it.
    state.activeHttps.clear();
    for (const auto &request : active) request->Abort(true);
    // Taken after the aborts, so a delivery queued while they ran is cancelled too.
    auto pending = std::move(state.pending);
    state.pending.clear();
    for (const auto &[key, id] : pending) Timer::Global().StopTimer(id);
}

const std::vector<std::shared_ptr<IHttpRequest>> &HttpManager::ActiveHttps() { return State().activeHttps; }
size_t HttpManager::PendingDeliveries() { return State().pending.size(); }

} // namespace zemra
