// The game's client of its servers: holds the server configuration and the sign-in values, builds
// URLs from named endpoints, signs game-server and administration-server requests with MD5, and
// hands them to HttpManager. A singleton; SetConfig must run before any send. A bad configuration or
// an unknown endpoint key throws ZemraException before anything is sent. Main thread only.
#pragma once

#include "zemra/base/ordered_map.h"
#include "zemra/core/singleton.h"
#include "zemra/net/http_types.h"
#include "zemra/net/i_http_request.h"
#include "zemra/net/i_net_event.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Game-server requests are signed over the exact body text that is sent:
//   sign = lowercase hex MD5 of "appid=<AppId>&body=<body>&signkey=<AppSecret>&time=<ms>&"
// and carry the headers "sign" and "time" (with "authorization" = Token first when asked for).
// Administration requests add "appid", "appsecret" (that server's format asks for the secret in the
// body) and "time" to the caller's object, sign "key=text&..." over its keys in sorted order, and
// carry "ZM-Token", "ZM-Sign", "ZM-Appid" and "ZM-Timestamp". "time" is WallClock's now in
// milliseconds since the epoch. Secrets and tokens never reach a log line: MaskSecrets hides them.
namespace zemra {

using StringMap = OrderedMap<std::string, std::string>;

class NetServer : public Singleton<NetServer> {
public:
    struct Config {
        std::string AppId;
        std::string AppSecret; // signs game-server requests; never sent
        std::string Server;    // base URL of the game server, also for SendToCDN
        std::string AdminServer;
        std::string AdminSecret;
        std::optional<StringMap> ServerMap; // endpoint key -> URL path
        int32_t Channel = -1;               // -1: not set
        std::string Version;
        std::string CDN;
        std::optional<StringMap> CDNMap; // required when CDN is set
        int32_t NetTimeout = 5;          // seconds

        // Throws "NetServerConfig未配置（$<field>）" at the first missing field.
        void CheckValid() const;
    };

    // Stores and validates the configuration, then rewrites each CDNMap value to
    // "/$<Version>/$<Channel><value>" (once per configuration: the rewrite is not undone).
    void SetConfig(Config config);
    const Config &GetConfig() const { return _config; }
    int32_t Channel() const { return _config.Channel; }

    std::shared_ptr<IHttpRequest> SendToServer(const std::string &urlKey, const JsonValue &data,
                                               std::shared_ptr<INetEvent> netEvent = nullptr, bool authorization = true,
                                               HttpResponseType responseType = HttpResponseType::Json);
    // Changes `data`: it gains "appid", "appsecret" and "time".
    std::shared_ptr<IHttpRequest> ToAdminServer(const std::string &urlKey, JsonValue &data,
                                                std::shared_ptr<INetEvent> netEvent = nullptr,
                                                HttpResponseType responseType = HttpResponseType::Json);
    // Posts `data` as JSON to a full URL; only "authorization" (when asked for) as header.
    std::shared_ptr<IHttpRequest> SendToOrvoServer(const std::string &url, const JsonValue &data,
                                                   std::shared_ptr<INetEvent> netEvent = nullptr,
                                                   bool authorization = false,
                                                   HttpResponseType responseType = HttpResponseType::Json);
    // GET of Server + ServerMap[urlKey] with the caller's headers and no body.
    std::shared_ptr<IHttpRequest> SendToCDN(const std::string &urlKey, std::shared_ptr<INetEvent> netEvent = nullptr,
                                            const std::vector<std::string> &headers = {},
                                            HttpResponseType responseType = HttpResponseType::Json);

    // The sign text and signature of a game-server request (what SendToServer sends).
    std::string GameSignText(const std::string &body, int64_t time) const;
    std::string Sign(const std::string &signText);
    // The sign text of an administration request over `data` as it is (keys sorted).
    static std::string AdminSignText(const JsonValue &data);
    // Orders administration keys as the culture-aware comparison of that server does: case folded,
    // punctuation before digits before letters, lowercase before uppercase on a tie.
    static bool AdminKeyLess(const std::string &a, const std::string &b);

    // `text` with every configured secret and sign-in token replaced by "******".
    static std::string MaskSecrets(std::string text);

    // Sign-in values, set by the game after sign-in; empty until then.
    static const std::string &Token();
    static void SetToken(std::string value);
    static const std::string &UId();
    static void SetUId(std::string value);
    static const std::string &UserId();
    static void SetUserId(std::string value);
    static const std::string &SDKId();
    static void SetSDKId(std::string value);
    static const std::string &ZM_Token();
    static void SetZM_Token(std::string value);
    static const std::function<std::string(const std::string &)> &UrlEncoder();
    static void SetUrlEncoder(std::function<std::string(const std::string &)> encoder);

    std::string OpenId;
    std::string WxDeviceID;

private:
    std::string Url(const std::string &base, const std::string &urlKey) const;
    static int64_t Now();

    Config _config;
    Md5 _md5;
};

} // namespace zemra
