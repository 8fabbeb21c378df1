/*
 * Checks signed requests and answers them from a script, on top of a loopback HTTP server. Each
 * registered path gets a handler that recomputes the signature, records the request with the
 * verdict, and then picks a scripted failure, a refusal, a raw body or the JSON answer, in that
 * order. Handlers run on server threads while the test reads the records, so the request list and
 * the counts are used under one mutex.
 */
#include "support/game_server.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>

namespace zemra::test {
namespace {

// Gives a body value the text it has in the signed string. Strings go in without quotes, booleans
// with a capital letter, arrays and objects as a fixed text whatever they hold, and numbers as
// JSON prints them.
std::string ValueText(const nlohmann::json &value) {
    switch (value.type()) {
    case nlohmann::json::value_t::string:
        return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
        return value.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::array:
        return "JsonData array";
    case nlohmann::json::value_t::object:
        return "JsonData object";
    default:
        return value.dump();
    }
}

std::string Answer(int code, const std::optional<std::string> &msg, const std::string &data) {
    // The data text is parsed, so it must be valid JSON or this throws. Without a message the
    // "msg" key is left out instead of being null.
    nlohmann::json answer = {{"code", code}, {"data", nlohmann::json::parse(data)}};
    if (msg) answer["msg"] = *msg;
    return answer.dump();
}

} // namespace

GameAnswer GameAnswer::Ok(std::string data) {
    GameAnswer answer;
    answer.data = std::move(data);
    return answer;
}

GameAnswer GameAnswer::Code(int code, std::optional<std::string> msg) {
    GameAnswer answer;
    answer.code = code;
    answer.msg = std::move(msg);
    return answer;
}

GameAnswer GameAnswer::Raw(std::string body) {
    GameAnswer answer;
    answer.rawBody = std::move(body);
    return answer;
}

// Returns the object itself so that calls chain: Ok().FailFirst(2) fails requests 1 and 2 and
// answers from the third.
GameAnswer &GameAnswer::FailFirst(int times, int status) {
    failTimes = times;
    failStatus = status;
    return *this;
}

GameAnswer &GameAnswer::Delay(double seconds) {
    delaySeconds = seconds;
    return *this;
}

GameServer::GameServer(std::string appId, std::string appSecret, std::string adminSecret)
    : _appId(std::move(appId)), _appSecret(std::move(appSecret)), _adminSecret(std::move(adminSecret)) {}

std::string GameServer::Url() const { return "http://127.0.0.1:" + std::to_string(_http.Port()); }

std::string GameServer::Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        // High half first, so the byte 0x3f becomes "3f"; the 16 digest bytes give 32 lowercase
        // characters.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

std::optional<std::string> GameServer::CheckGame(const ReceivedRequest &request) const {
    std::string sign = request.Header("sign"), time = request.Header("time");
    if (sign.empty()) return "no sign header";
    // The empty test is needed because all_of is true for an empty string.
    if (time.empty() || !std::all_of(time.begin(), time.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "bad time header \"" + time + "\"";
    // The body goes in exactly as received, and the final "&" is part of the signed text. For
    // appid "a", body "{}", secret "k" and time "5" it is "appid=a&body={}&signkey=k&time=5&".
    std::string text = "appid=" + _appId + "&body=" + request.body + "&signkey=" + _appSecret + "&time=" + time + "&";
    if (sign != Md5Hex(text)) return "sign mismatch";
    return std::nullopt;
}

std::optional<std::string> GameServer::CheckAdmin(const ReceivedRequest &request) const {
    // With exceptions turned off, bad JSON gives a discarded value, which the object test then
    // refuses. That test must come first, since value() throws on anything but an object.
    auto body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object()) return "body is not a JSON object";
    if (body.value("appsecret", std::string()) != _adminSecret) return "wrong appsecret";
    if (body.value("appid", std::string()) != _appId || request.Header("ZM-Appid") != _appId) return "wrong appid";
    // The header must be the decimal text of the integer in the body, so 5 matches "5" but not
    // "05".
    if (!body.contains("time") || !body["time"].is_number_integer() ||
        request.Header("ZM-Timestamp") != std::to_string(body["time"].get<int64_t>()))
        return "time and ZM-Timestamp differ";
    std::vector<std::string> keys;
    for (const auto &item : body.items()) keys.push_back(item.key());
    std::sort(keys.begin(), keys.end());
    std::string text;
    // Joins the pairs in key order, whatever order the client sent: {"time": 5, "appid": "a",
    // "appsecret": "s"} becomes "appid=a&appsecret=s&time=5".
    for (const auto &key : keys) text += (text.empty() ? "" : "&") + key + "=" + ValueText(body[key]);
    if (request.Header("ZM-Sign") != Md5Hex(text)) return "ZM-Sign mismatch";
    return std::nullopt;
}

void GameServer::Serve(const std::string &path, GameAnswer answer, bool admin) {
    // The handler keeps its own copy of the answer, while the captured server must outlive it.
    _http.Respond(path, [this, path, answer, admin](const ReceivedRequest &request) {
        auto refused = admin ? CheckAdmin(request) : CheckGame(request);
        int count;
        {
            std::lock_guard lock(_mutex);
            // Recorded before an answer is chosen, so requests that get a scripted failure are
            // listed and counted too, with their real verdict.
            _requests.push_back({request, !refused, refused.value_or("")});
            count = ++_counts[path];
        }
        ServedResponse served;
        // Scripted failures win even over a bad signature. A refusal comes next and hides the
        // endpoint's own answer; it travels as HTTP 200 with the error in "code".
        if (count <= answer.failTimes)
            served = ServedResponse::Body("failure " + std::to_string(count), answer.failStatus);
        else if (refused)
            served = ServedResponse::Body(Answer(BadSignCode, "sign error: " + *refused, "{}"));
        else if (answer.rawBody)
            served = ServedResponse::Body(*answer.rawBody);
        else
            served = ServedResponse::Body(Answer(answer.code, answer.msg, answer.data));
        served.Type("application/json").Delay(answer.delaySeconds);
        return served;
    });
}

void GameServer::Game(const std::string &path, GameAnswer answer) { Serve(path, std::move(answer), false); }
void GameServer::Admin(const std::string &path, GameAnswer answer) { Serve(path, std::move(answer), true); }

std::vector<SignedRequest> GameServer::Requests() const {
    std::lock_guard lock(_mutex);
    // Returns a copy, which the test can walk while new requests arrive.
    return _requests;
}

int GameServer::Count(const std::string &path) const {
    std::lock_guard lock(_mutex);
    auto found = _counts.find(path);
    return found == _counts.end() ? 0 : found->second;
}

} // namespace zemra::test
