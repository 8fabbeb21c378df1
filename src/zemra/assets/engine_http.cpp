/*
 * Carries one request from the net client to HttpRequest and its outcome back to the net callback.
 * Send hooks the transport's handlers and lists the object with HttpManager; the transfer then
 * ends in OnHttpComplete, which converts the body, or in OnHttpError, which also takes over when
 * conversion fails. Both take the callback out, clear the handlers, report and leave the list, in
 * that order. Clearing keeps the report single, since HttpRequest runs OnError and then OnComplete
 * after a failure.
 */
#include "zemra/assets/engine_http.h"

#include "zemra/base/format.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/data/json_helper.h"
#include "zemra/net/http_manager.h"
#include "zemra/platform/formats/url_escape.h"

namespace zemra {

void EngineHttp::Send(const std::string &url, const std::optional<std::string> &data, HttpRequestMethod method,
                      HttpResponseType responseType, const std::vector<std::string> &headers) {
    // Refused before anything is set or listed, so a bad call leaves nothing behind.
    if (method != HttpRequestMethod::Get && method != HttpRequestMethod::Post && method != HttpRequestMethod::Head)
        throw ZemraException(format("目前不支持（{0}）http请求方式", ToString(method)));
    // Names and values alternate: {"A", "1", "B"} is refused with length 3, naming "B". An odd
    // list is never empty, so back() has an element.
    if (headers.size() % 2 != 0)
        throw ZemraException(format("EngineHttp: the header list has an odd length ({0}): \"{1}\" has no value",
                                    headers.size(), headers.back()));
    for (size_t i = 0; i < headers.size(); i += 2) _http.SetRequestHeader(headers[i], headers[i + 1]);
    _url = EscapeUrl(url);
    _responseType = responseType;
    _http.OnComplete = [this] { OnHttpComplete(); };
    _http.OnError = [this] { OnHttpError(); };
    // Indexed by the enum's value, so the order here must follow HttpRequestMethod.
    static const char *const methods[] = {"GET", "POST", "HEAD"};
    _http.Send(methods[static_cast<int32_t>(method)], _url, data, _timeout);
    // Listed last, so a transport Send that throws, as it does on a second use, adds no entry.
    HttpManager::Add(shared_from_this());
}

void EngineHttp::OnHttpComplete() {
    auto self = shared_from_this(); // the manager may drop the last other owner below
    try {
        switch (_responseType) {
        case HttpResponseType::Json:
            _data = JsonHelper::ToObject(_http.ResponseText());
            break;
        case HttpResponseType::ArrayBuffer: {
            const std::string &bytes = _http.ResponseData();
            _data = std::vector<uint8_t>(bytes.begin(), bytes.end());
            break;
        }
        default:
            _data = _http.ResponseText();
            break;
        }
    } catch (const std::exception &e) {
        // The callback then sees an empty Data, and the non-empty _error takes precedence over the
        // transport's own text.
        _data = std::monostate{};
        _error = format("the response is not {0}: {1}", _responseType == HttpResponseType::Json ? "JSON" : "readable",
                        e.what());
        OnHttpError();
        return;
    }
    auto callback = std::move(_callback);
    ClearCallbacks();
    if (callback) callback(NetEventType::Complete, self);
    HttpManager::Remove(this);
}

void EngineHttp::OnHttpError() {
    auto self = shared_from_this();
    auto callback = std::move(_callback);
    ClearCallbacks();
    if (callback) callback(NetEventType::Error, self);
    HttpManager::Remove(this);
}

void EngineHttp::ClearCallbacks() {
    _http.OnComplete = nullptr;
    _http.OnError = nullptr;
    _callback = nullptr;
}

void EngineHttp::Abort(bool silent) {
    if (silent) ClearCallbacks();
    _http.Abort();
}

} // namespace zemra
