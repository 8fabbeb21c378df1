/*
 * Checks what NetServer accepts as configuration and what it sends for game, admin, Orvo and CDN
 * requests. Some tests capture requests in a FakeTransport to compare URL, headers and body
 * exactly; others use the loopback server, which computes the signature itself and answers
 * accordingly. The signed text contains the time, so exact comparisons depend on the fixed clock
 * that NetEnv installs. The instance and the tokens are shared, so a test sets the token it relies
 * on before it sends.
 */
#include "zemra/net/net_server.h"

#include "zemra/net/http_manager.h"

#include "net/fake_transport.h"
#include "net/net_env.h"
#include "support/thrown.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::FakeTransport;
using test::GameAnswer;
using test::GameServer;
using test::RecordingListener;
using test::StepUntil;

// The fixed time in milliseconds as decimal text, the form in which it appears both in the signed
// text and in the time headers.
const std::string kTime = std::to_string(test::kFixedNowMs);

class NetServerTest : public testing::Test {
protected:
    // Bound before env is built. That works because env's constructor configures this same
    // instance.
    NetServer &net = *NetServer::Instance();
    test::NetEnv env;
};

TEST(NetServerConfigTest, CheckValidNamesTheFirstMissingField) {
    NetServer::Config config;
    // Captures config by reference, so each call judges the fields as they are at that point.
    // Filling them in one by one shows the order of the checks: the first gap is reported, and
    // later gaps stay hidden until it is closed.
    auto message = [&] { return test::ThrownMessage([&] { config.CheckValid(); }); };
    EXPECT_EQ(message(), "NetServerConfig未配置（$AppId）");
    config.AppId = "a";
    EXPECT_EQ(message(), "NetServerConfig未配置（$AppSecret）");
    config.AppSecret = "s";
    EXPECT_EQ(message(), "NetServerConfig未配置（$Server）");
    config.Server = "http://h";
    EXPECT_EQ(message(), "NetServerConfig未配置（$ServerMap）");
    config.ServerMap = StringMap{}; // present, even empty
    EXPECT_EQ(message(), "NetServerConfig未配置（$Channel）");
    // Zero is a valid channel. The unset state is -1, as the last check of this test shows with
    // everything else filled in.
    config.Channel = 0;
    EXPECT_EQ(message(), "NetServerConfig未配置（$Version）");
    config.Version = "1.0";
    EXPECT_EQ(message(), "(nothing thrown)");
    // CDN is optional, but once it is given the map becomes required too; an empty map is enough.
    config.CDN = "http://cdn";
    EXPECT_EQ(message(), "如果配置CDN，请配置CDNMap");
    config.CDNMap = StringMap{};
    EXPECT_EQ(message(), "(nothing thrown)");
    // Everything but the channel set.
    config.Channel = -1;
    EXPECT_EQ(message(), "NetServerConfig未配置（$Channel）");
}

TEST(NetServerUnconfiguredTest, SendingBeforeSetConfigIsAClearError) {
    // The message ends with the endpoint name, so the log shows which request came too early.
    EXPECT_EQ(test::ThrownMessage([] { NetServer::Instance()->SendToServer("login", JsonValue::Parse("{}")); }),
              "NetServer: SetConfig must run before any request (login)");
}

TEST_F(NetServerTest, SetConfigValidatesAndRewritesTheCdnMap) {
    auto config = env.Config();
    config.CDN = "http://cdn";
    // Version and channel are put in front of each path: with "1.2" and 32, "/a.json" becomes
    // "/$1.2/$32/a.json".
    config.CDNMap = StringMap{{"list", "/a.json"}, {"ver", "/v/ver.config"}};
    net.SetConfig(config);
    EXPECT_EQ(net.Channel(), 32);
    EXPECT_EQ(*net.GetConfig().CDNMap->Find("list"), "/$1.2/$32/a.json");
    EXPECT_EQ(*net.GetConfig().CDNMap->Find("ver"), "/$1.2/$32/v/ver.config");
    // Validation must come before the stored configuration is replaced, or a rejected one would
    // leave NetServer half changed.
    config.AppSecret.clear();
    EXPECT_EQ(test::ThrownMessage([&] { net.SetConfig(config); }), "NetServerConfig未配置（$AppSecret）");
    EXPECT_EQ(net.GetConfig().AppSecret, test::kAppSecret); // the old configuration stays
}

TEST_F(NetServerTest, GameRequestsAreSignedOverTheSentBody) {
    JsonValue data = JsonValue::Parse(R"({"name":"玩家","level":3})");
    // The text is built from the id, the exact JSON body, the secret and the time, in that order
    // and with a closing "&". Key order and the unescaped non-ASCII name are kept as they are in
    // the body.
    std::string text = net.GameSignText(data.ToJson(), test::kFixedNowMs);
    EXPECT_EQ(text, "appid=app-7&body={\"name\":\"玩家\",\"level\":3}&signkey=app-secret-K9&time=" + kTime + "&");
    EXPECT_EQ(net.Sign(text), GameServer::Md5Hex(text)); // lowercase hex, independently computed

    // Created after env, so it takes the place of the engine transport and nothing goes out over
    // the network from here on.
    FakeTransport transport;
    NetServer::SetToken("token-T5");
    net.SendToServer("login", data, nullptr, true);
    net.SendToServer("login", data, nullptr, false);
    ASSERT_EQ(transport.made.size(), 2u);
    std::string sign = GameServer::Md5Hex(text);
    EXPECT_EQ(transport.made[0]->headers,
              (std::vector<std::string>{"authorization", "token-T5", "sign", sign, "time", kTime}));
    // Headers are a flat list of names and values. The authorization pair comes first and depends
    // on the last argument, while the signature is the same in both requests because the token is
    // not part of the signed text.
    EXPECT_EQ(transport.made[1]->headers, (std::vector<std::string>{"sign", sign, "time", kTime}));
    EXPECT_EQ(transport.made[0]->url, env.server.Url() + "/api/login");
    // The body has to be the very text that was signed; a different spacing or key order would
    // make the server's own signature differ.
    EXPECT_EQ(transport.made[0]->data, data.ToJson());
    EXPECT_EQ(transport.made[0]->method, HttpRequestMethod::Post);
    // The test configuration sets no NetTimeout, so this is the default.
    EXPECT_EQ(transport.made[0]->timeout, 5);
}

TEST_F(NetServerTest, TheGameServerAcceptsTheSignature) {
    env.server.Game("/api/login", GameAnswer::Ok(R"({"uid":42})"));
    NetServer::SetToken("token-T5");
    auto listener = std::make_shared<RecordingListener>();
    net.SendToServer("login", JsonValue::Parse(R"({"name":"玩家 one","ok":true})"), listener, true);
    ASSERT_TRUE(StepUntil([&] { return !listener->calls.empty(); }));
    EXPECT_EQ(listener->calls, std::vector<std::string>{"complete"});
    // Data() holds one of several types, and std::get throws if the answer was not parsed as JSON.
    const auto &answer = std::get<JsonValue>(listener->last->Data());
    EXPECT_EQ(answer["code"].ToInt32(), 0);
    EXPECT_EQ(answer["data"]["uid"].ToInt32(), 42);
    auto requests = env.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].signOk) << requests[0].reason;
    EXPECT_EQ(requests[0].request.Header("authorization"), "token-T5");
    EXPECT_EQ(requests[0].request.Header("time"), kTime);
    EXPECT_EQ(requests[0].request.Header("Content-Type"), "application/json");
}

TEST_F(NetServerTest, AWrongSecretIsRefusedByTheServer) {
    env.server.Game("/api/login", GameAnswer::Ok());
    auto config = env.Config();
    // The server was built with kAppSecret, so changing the client's side alone makes the two
    // signatures disagree.
    config.AppSecret = "not-the-secret";
    net.SetConfig(config);
    auto listener = std::make_shared<RecordingListener>();
    net.SendToServer("login", JsonValue::Parse("{}"), listener, false);
    ASSERT_TRUE(StepUntil([&] { return !listener->calls.empty(); }));
    // The refusal arrives as a normal JSON answer with its own code, which the listener has to
    // read.
    EXPECT_EQ(std::get<JsonValue>(listener->last->Data())["code"].ToInt32(), GameServer::BadSignCode);
    EXPECT_EQ(env.server.Requests().at(0).reason, "sign mismatch");
}

TEST_F(NetServerTest, AdminRequestsCarryTheSecretAndASortedSignature) {
    JsonValue data = JsonValue::Parse(R"({"name":"x","level":3,"vip":true,"items":[1],"extra":{}})");
    FakeTransport transport;
    // The object is taken by reference and changed, so a caller that uses it again will find the
    // added fields in it.
    net.ToAdminServer("admin", data);
    // The caller's object gained the three fields.
    EXPECT_EQ(data["appid"].AsString(), "app-7");
    // Despite its name, this field carries the AdminSecret of the configuration and not the
    // AppSecret.
    EXPECT_EQ(data["appsecret"].AsString(), "admin-secret-Q7");
    EXPECT_EQ(data["time"].ToInt64(), test::kFixedNowMs);
    // Keys are sorted, so "extra" comes before "items" and "vip" ends up last, wherever they stood
    // in the JSON. Nested values are replaced by a fixed word for their kind, so their content is
    // not signed, and true is written as True. Unlike the game text there is no "&" at the end.
    std::string text = "appid=app-7&appsecret=admin-secret-Q7&extra=JsonData object&items=JsonData array&level=3&"
                       "name=x&time=" +
                       kTime + "&vip=True";
    EXPECT_EQ(NetServer::AdminSignText(data), text);
    ASSERT_EQ(transport.made.size(), 1u);
    EXPECT_EQ(transport.made[0]->headers, (std::vector<std::string>{"ZM-Token", "", "ZM-Sign", GameServer::Md5Hex(text),
                                                                    "ZM-Appid", "app-7", "ZM-Timestamp", kTime}));
    // Serialised after the three fields were added, so the body holds them too.
    EXPECT_EQ(transport.made[0]->data, data.ToJson());
    EXPECT_EQ(transport.made[0]->url, env.server.Url() + "/admin/report");
}

TEST_F(NetServerTest, TheAdminServerAcceptsTheSignature) {
    env.server.Admin("/admin/report", GameAnswer::Ok());
    NetServer::SetZM_Token("zm-token-Z1");
    auto listener = std::make_shared<RecordingListener>();
    JsonValue data = JsonValue::Parse(R"({"event":"pay","amount":6,"first":false})");
    net.ToAdminServer("admin", data, listener);
    ASSERT_TRUE(StepUntil([&] { return !listener->calls.empty(); }));
    EXPECT_EQ(std::get<JsonValue>(listener->last->Data())["code"].ToInt32(), 0);
    auto requests = env.server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].signOk) << requests[0].reason;
    EXPECT_EQ(requests[0].request.Header("ZM-Token"), "zm-token-Z1");
}

TEST(NetServerKeysTest, AdminKeysSortAsTheServerCompares) {
    // The order is not that of plain bytes. An underscore comes before digits and digits before
    // letters; letters compare without regard to case at first, so "a" is less than "B". When only
    // case differs, lower case goes first, and a prefix goes before the longer key. Equal keys are
    // not less than each other, which sorting requires.
    struct Case {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"appid", "appsecret", true},
        {"a1", "ab", true},
        {"ab", "abc", true},
        {"b", "a", false},
        {"_x", "0", true},
        {"a", "B", true},
        {"B", "a", false},
        {"a", "A", true},
        {"A", "a", false},
        {"time", "time", false},
    };
    for (const auto &c : cases) EXPECT_EQ(NetServer::AdminKeyLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(NetServerTest, AnUnknownEndpointFailsBeforeAnythingIsSent) {
    // All three ways of sending look the name up in a map and must fail alike, with the missing
    // name in the message.
    for (const auto &send :
         std::vector<std::function<void()>>{[&] { net.SendToServer("nope", JsonValue::Parse("{}")); },
                                            [&] {
                                                JsonValue data = JsonValue::Parse("{}");
                                                net.ToAdminServer("nope", data);
                                            },
                                            [&] { net.SendToCDN("nope"); }}) {
        EXPECT_EQ(test::ThrownMessage(send), "The given key was not present in the dictionary: nope");
    }
    // The lookup throws before a request is created, so the list of active requests stays empty
    // and the server has counted none.
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
    EXPECT_EQ(env.server.Http().RequestCount(), 0);
}

TEST_F(NetServerTest, OrvoRequestsSendTheTokenOnlyWhenAsked) {
    FakeTransport transport;
    NetServer::SetToken("token-T5");
    net.SendToServer("login", JsonValue::Parse("{}"), nullptr, true); // builds a header list with the token
    // Sent right after a request that had a token, to show that no headers carry over from one
    // request to the next.
    net.SendToOrvoServer("http://127.0.0.1:9/orvo", JsonValue::Parse(R"({"a":1})"), nullptr, false);
    net.SendToOrvoServer("http://127.0.0.1:9/orvo", JsonValue::Parse(R"({"a":1})"), nullptr, true);
    ASSERT_EQ(transport.made.size(), 3u);
    EXPECT_TRUE(transport.made[1]->headers.empty());
    // With the token asked for, the authorization pair is the whole list: these requests have
    // neither signature nor time. The URL is used as given and not looked up in the map.
    EXPECT_EQ(transport.made[2]->headers, (std::vector<std::string>{"authorization", "token-T5"}));
    EXPECT_EQ(transport.made[2]->url, "http://127.0.0.1:9/orvo");
    EXPECT_EQ(transport.made[2]->data, R"({"a":1})");
    EXPECT_EQ(transport.made[2]->method, HttpRequestMethod::Post);
}

TEST_F(NetServerTest, CdnRequestsGetTheServerPathWithTheCallersHeaders) {
    env.server.Http().Route("/cdn/list.json", test::ServedResponse::Body("[1,2]"));
    auto listener = std::make_shared<RecordingListener>();
    // The configuration has no CDN, so the path comes from ServerMap and is appended to the
    // server's address. The caller's headers are passed on, and Text keeps the answer as a string.
    net.SendToCDN("cdn", listener, {"X-Game", "7"}, HttpResponseType::Text);
    ASSERT_TRUE(StepUntil([&] { return !listener->calls.empty(); }));
    EXPECT_EQ(std::get<std::string>(listener->last->Data()), "[1,2]");
    auto received = env.server.Http().Requests().at(0);
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.body, "");
    EXPECT_EQ(received.Header("X-Game"), "7");
}

TEST_F(NetServerTest, MaskSecretsHidesEverySecretAndToken) {
    NetServer::SetToken("token-T5");
    NetServer::SetZM_Token("zm-Z1");
    // Both configured secrets and both tokens are hidden, and a value that occurs twice is hidden
    // twice. The app id stays readable.
    EXPECT_EQ(NetServer::MaskSecrets("a=app-secret-K9 b=admin-secret-Q7 c=token-T5 d=zm-Z1 e=app-7 token-T5"),
              "a=****** b=****** c=****** d=****** e=app-7 ******");
}

} // namespace
} // namespace zemra
