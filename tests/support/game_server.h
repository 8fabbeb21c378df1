// A loopback game server and administration server for the net client's tests: it checks every
// request's signature as the real servers do, from the body it received, the time header and its
// own copy of the secrets (OpenSSL MD5 and nlohmann-json here, none of the client's code), and
// answers a bad or missing signature with "code" BadSignCode. Each endpoint answers a chosen code
// and message, a raw body, a delay, or HTTP failures for its first N requests; every request is
// recorded with the verdict on its signature. Runs on its own threads (a LoopbackServer).
#pragma once

#include "support/loopback_server.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zemra::test {

struct GameAnswer {
    int code = 0;
    std::optional<std::string> msg;
    std::string data = "{}";            // JSON text of the answer's "data"
    std::optional<std::string> rawBody; // sent as is instead of the JSON answer
    int failTimes = 0;                  // the first N requests get HTTP failStatus
    int failStatus = 500;
    double delaySeconds = 0;

    static GameAnswer Ok(std::string data = "{}");
    static GameAnswer Code(int code, std::optional<std::string> msg = std::nullopt);
    static GameAnswer Raw(std::string body);
    GameAnswer &FailFirst(int times, int status = 500);
    GameAnswer &Delay(double seconds);
};

struct SignedRequest {
    ReceivedRequest request;
    bool signOk = false;
    std::string reason; // why the signature was refused
};

class GameServer {
public:
    static constexpr int BadSignCode = 1001;

    GameServer(std::string appId, std::string appSecret, std::string adminSecret);

    // "http://127.0.0.1:<port>"
    std::string Url() const;
    // A game-server endpoint: "sign" over appid, body, secret and "time".
    void Game(const std::string &path, GameAnswer answer);
    // An administration endpoint: "ZM-Sign" over the body's sorted keys, secret in the body.
    void Admin(const std::string &path, GameAnswer answer);

    std::vector<SignedRequest> Requests() const;
    int Count(const std::string &path) const;
    LoopbackServer &Http() { return _http; }
    void Stop() { _http.Stop(); }

    static std::string Md5Hex(std::string_view bytes);

private:
    // nullopt when the signature holds, else the reason.
    std::optional<std::string> CheckGame(const ReceivedRequest &request) const;
    std::optional<std::string> CheckAdmin(const ReceivedRequest &request) const;
    void Serve(const std::string &path, GameAnswer answer, bool admin);

    std::string _appId, _appSecret, _adminSecret;
    mutable std::mutex _mutex;
    std::vector<SignedRequest> _requests;
    std::map<std::string, int> _counts;
    LoopbackServer _http; // last: stops before the state its handlers use goes away
};

} // namespace zemra::test
