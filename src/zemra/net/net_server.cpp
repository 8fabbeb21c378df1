/*
 * Builds, signs and posts the calls to the game's servers. A send method looks its path up in the
 * configured map, takes one timestamp, signs the content together with it and passes the request
 * to HttpManager with the listener. SetConfig has to run before any call that looks up a path. The
 * sign-in values live apart from the instance, in a static that the static accessors and
 * MaskSecrets share, so they can be set before an instance exists.
 */
#include "zemra/net/net_server.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/net/http_manager.h"
#include "zemra/platform/engine/wall_clock.h"

#include <algorithm>

namespace zemra {
namespace {

struct SignIn {
    std::string token, uid, userId, sdkId, zmToken;
    std::function<std::string(const std::string &)> urlEncoder;
};

// The accessors return references into this object. A reset assigns over it, so those references
// stay valid but then read as empty.
SignIn &SignInState() {
    static SignIn values;
    static const bool registered = ResetRegistry::Register("NetServer sign-in", [] { values = SignIn{}; });
    (void)registered;
    return values;
}

void Require(bool present, const char *field) {
    if (!present) throw ZemraException(std::string("NetServerConfig未配置（$") + field + "）");
}

// Primary weight of a key character: punctuation and symbols, then digits, then letters (case folded).
int Weight(unsigned char c) {
    if (c >= '0' && c <= '9') return 1000 + c;
    if (c >= 'a' && c <= 'z') return 2000 + c;
    // Folds to the lowercase weight: 'B' gives 2000 + 66 - 65 + 97 = 2098, the same as 'b'.
    if (c >= 'A' && c <= 'Z') return 2000 + c - 'A' + 'a';
    return c < 0x80 ? c : 3000 + c; // non-ASCII bytes after letters, in byte order
}

} // namespace

// Stops at the first missing field and names it in the exception. -1 is the Channel value that
// counts as not set, so 0 is accepted. AdminServer and AdminSecret are not checked.
void NetServer::Config::CheckValid() const {
    Require(!AppId.empty(), "AppId");
    Require(!AppSecret.empty(), "AppSecret");
    Require(!Server.empty(), "Server");
    Require(ServerMap.has_value(), "ServerMap");
    Require(Channel != -1, "Channel");
    Require(!Version.empty(), "Version");
    if (!CDN.empty() && !CDNMap) throw ZemraException("如果配置CDN，请配置CDNMap");
}

void NetServer::SetConfig(Config config) {
    // Checked before anything is stored, so a rejected config leaves the previous one in force.
    config.CheckValid();
    if (config.CDNMap) {
        std::string prefix = "/$" + config.Version + "/$" + std::to_string(config.Channel);
        for (auto &entry : *config.CDNMap) entry.second = prefix + entry.second;
    }
    _config = std::move(config);
}

// Joins base and path as they are, with no separator added, so the slash between them must come
// from one of the two.
std::string NetServer::Url(const std::string &base, const std::string &urlKey) const {
    if (!_config.ServerMap) throw ZemraException("NetServer: SetConfig must run before any request (" + urlKey + ")");
    const std::string *path = _config.ServerMap->Find(urlKey);
    if (!path) throw ZemraException("The given key was not present in the dictionary: " + urlKey);
    return base + *path;
}

int64_t NetServer::Now() {
    // Straight from the UTC clock: a round trip through local time could pick the wrong hour when
    // the clocks go back.
    int64_t micros = WallClock::UtcNowMicroseconds();
    // Division truncates toward zero, so a negative remainder takes one more off to round down:
    // -1500 gives -1 - 1 = -2, while 1500 gives 1.
    return micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
}

// The field order and the closing "&" are part of the signed text, so any change here changes the
// signature. The 64 spare bytes cover the 28 of fixed text and up to 20 for the time.
std::string NetServer::GameSignText(const std::string &body, int64_t time) const {
    std::string text;
    text.reserve(body.size() + _config.AppId.size() + _config.AppSecret.size() + 64);
    text.append("appid=").append(_config.AppId).append("&body=").append(body);
    text.append("&signkey=").append(_config.AppSecret).append("&time=").append(std::to_string(time)).append("&");
    return text;
}

// One hasher serves all signatures, so this relies on FinishHex leaving it ready for the next
// text.
std::string NetServer::Sign(const std::string &signText) {
    _md5.Update(signText);
    return _md5.FinishHex();
}

// Compares in three passes: weights over the common length, then length, then case. So "a_b" comes
// before "a1" (95 against 1049), "ab" before "abc", and "ab" before "aB". Equal keys give false,
// as a sort needs.
bool NetServer::AdminKeyLess(const std::string &a, const std::string &b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int wa = Weight(static_cast<unsigned char>(a[i])), wb = Weight(static_cast<unsigned char>(b[i]));
        if (wa != wb) return wa < wb;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    // Equal but for case: lowercase first.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return a[i] > b[i];
    return false;
}

// Joins the pairs as key=value with "&" in AdminKeyLess order: {"b":2,"a":1} gives "a=1&b=2". Only
// indices are sorted, so data keeps its own order for the body.
std::string NetServer::AdminSignText(const JsonValue &data) {
    std::vector<size_t> order(data.Count());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return AdminKeyLess(data.KeyAt(a), data.KeyAt(b)); });
    std::string text;
    for (size_t i : order) {
        if (!text.empty()) text += '&';
        text.append(data.KeyAt(i)).append("=").append(data.ValueAt(i).Text());
    }
    return text;
}

std::shared_ptr<IHttpRequest> NetServer::SendToServer(const std::string &urlKey, const JsonValue &data,
                                                      std::shared_ptr<INetEvent> netEvent, bool authorization,
                                                      HttpResponseType responseType) {
    std::string url = Url(_config.Server, urlKey);
    int64_t time = Now();
    // The same string is signed and sent. Serializing again for the post could let the body and
    // its signature drift apart if either call were changed.
    std::string body = data.ToJson();
    std::string sign = Sign(GameSignText(body, time));
    std::vector<std::string> headers;
    if (authorization)
        headers = {"authorization", Token(), "sign", std::move(sign), "time", std::to_string(time)};
    else
        headers = {"sign", std::move(sign), "time", std::to_string(time)};
    return HttpManager::Post(url, body, responseType, std::move(netEvent), headers, _config.NetTimeout);
}

// Writes into the caller's object: the three fields set here remain in data after the call.
std::shared_ptr<IHttpRequest> NetServer::ToAdminServer(const std::string &urlKey, JsonValue &data,
                                                       std::shared_ptr<INetEvent> netEvent,
                                                       HttpResponseType responseType) {
    std::string url = Url(_config.AdminServer, urlKey);
    int64_t time = Now();
    data.Set("appid", _config.AppId);
    data.Set("appsecret", _config.AdminSecret);
    data.Set("time", time);
    // Must come after the three Set calls, since the signature covers those fields as well. The
    // time signed is also the one sent in ZM-Timestamp.
    std::string sign = Sign(AdminSignText(data));
    std::vector<std::string> headers = {"ZM-Token", ZM_Token(),    "ZM-Sign",      std::move(sign),
                                        "ZM-Appid", _config.AppId, "ZM-Timestamp", std::to_string(time)};
    return HttpManager::Post(url, data.ToJson(), responseType, std::move(netEvent), headers, _config.NetTimeout);
}

// Takes a complete URL from the caller, so ServerMap is not consulted, and adds no signature.
std::shared_ptr<IHttpRequest> NetServer::SendToOrvoServer(const std::string &url, const JsonValue &data,
                                                          std::shared_ptr<INetEvent> netEvent, bool authorization,
                                                          HttpResponseType responseType) {
    std::vector<std::string> headers;
    if (authorization) headers = {"authorization", Token()};
    return HttpManager::Post(url, data.ToJson(), responseType, std::move(netEvent), headers, _config.NetTimeout);
}

std::shared_ptr<IHttpRequest> NetServer::SendToCDN(const std::string &urlKey, std::shared_ptr<INetEvent> netEvent,
                                                   const std::vector<std::string> &headers,
                                                   HttpResponseType responseType) {
    return HttpManager::Get(Url(_config.Server, urlKey), responseType, std::move(netEvent), headers,
                            _config.NetTimeout);
}

std::string NetServer::MaskSecrets(std::string text) {
    std::vector<const std::string *> secrets = {&Token(), &ZM_Token()};
    // Asks HasInstance first, so that writing a log line does not create the server. The
    // shared_ptr also keeps the instance alive while the list points into its config.
    std::shared_ptr<NetServer> server = HasInstance() ? Instance() : nullptr;
    if (server) {
        secrets.push_back(&server->_config.AppSecret);
        secrets.push_back(&server->_config.AdminSecret);
    }
    // Longest first, so that a secret holding another is masked whole.
    std::sort(secrets.begin(), secrets.end(), [](auto *a, auto *b) { return a->size() > b->size(); });
    static const std::string mask = "******";
    for (const std::string *secret : secrets) {
        // An empty string is found at every position, so without this skip the loop would insert
        // masks without end.
        if (secret->empty()) continue;
        // Resumes after the inserted mask, so a secret made of asterisks cannot match inside it.
        // For the secret "abc" in "x=abc&y=abc", the first hit is at 2, the search goes on from 8
        // and the second hit is at 11.
        for (size_t at = text.find(*secret); at != std::string::npos; at = text.find(*secret, at + mask.size()))
            text.replace(at, secret->size(), mask);
    }
    return text;
}

const std::string &NetServer::Token() { return SignInState().token; }
void NetServer::SetToken(std::string value) { SignInState().token = std::move(value); }
const std::string &NetServer::UId() { return SignInState().uid; }
void NetServer::SetUId(std::string value) { SignInState().uid = std::move(value); }
const std::string &NetServer::UserId() { return SignInState().userId; }
void NetServer::SetUserId(std::string value) { SignInState().userId = std::move(value); }
const std::string &NetServer::SDKId() { return SignInState().sdkId; }
void NetServer::SetSDKId(std::string value) { SignInState().sdkId = std::move(value); }
const std::string &NetServer::ZM_Token() { return SignInState().zmToken; }
void NetServer::SetZM_Token(std::string value) { SignInState().zmToken = std::move(value); }
const std::function<std::string(const std::string &)> &NetServer::UrlEncoder() { return SignInState().urlEncoder; }
void NetServer::SetUrlEncoder(std::function<std::string(const std::string &)> encoder) {
    SignInState().urlEncoder = std::move(encoder);
}

} // namespace zemra
