/*
 * Checks EngineHttp with real requests to a loopback server, stepping the engine until the outcome
 * is reported through the net callback. A request enters HttpManager's active list in Send and
 * leaves it when it reports Complete or Error; the tests follow both the reports and the list.
 * They also cover conversion of the body by response type, URL escaping, refused arguments,
 * aborting and the rule that one object sends one request.
 */
#include "zemra/assets/engine_http.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/net/http_manager.h"
#include "zemra/platform/engine/engine.h"

#include "support/loopback_server.h"
#include "support/thrown.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::LoopbackServer;
using test::ServedResponse;
using test::StepUntil;

// Sends one request and records every report.
struct Sent {
    std::shared_ptr<EngineHttp> http = std::make_shared<EngineHttp>();
    std::vector<NetEventType> reports;
    // The callback keeps the address of this Sent, so the object must stay in place, neither
    // copied nor moved, while its request is pending.
    Sent() {
        http->SetNetCallback([this](NetEventType type, const std::shared_ptr<IHttpResponse> &response) {
            // The request is its own response. The cast selects the IHttpResponse base, whose
            // address may differ from that of the whole object.
            EXPECT_EQ(response.get(), static_cast<IHttpResponse *>(http.get()));
            reports.push_back(type);
        });
    }
    // True for Complete and Error alike; tests look at reports to tell which one came.
    bool Reported() const { return !reports.empty(); }
};

class EngineHttpTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so routes and request counts start out empty.
    LoopbackServer server;
};

TEST_F(EngineHttpTest, BodiesAreConvertedByResponseType) {
    server.Route("/json", ServedResponse::Body(R"({"code":0,"name":"中文"})").Type("application/json"));
    // The length is given because the body starts with a zero byte, where a plain C string would
    // end.
    server.Route("/bytes", ServedResponse::Body(std::string("\x00\xff\x01", 3)));
    server.Route("/empty", ServedResponse::Status(204));
    Sent json, text, bytes, empty;
    json.http->Send(server.Url("/json"));
    text.http->Send(server.Url("/json"), std::nullopt, HttpRequestMethod::Get, HttpResponseType::Text);
    bytes.http->Send(server.Url("/bytes"), std::nullopt, HttpRequestMethod::Get, HttpResponseType::ArrayBuffer);
    empty.http->Send(server.Url("/empty"), std::nullopt, HttpRequestMethod::Get, HttpResponseType::Text);
    // Send puts the request on the list right away, before any engine step.
    EXPECT_EQ(HttpManager::ActiveHttps().size(), 4u);
    EXPECT_FALSE(json.Reported()); // never inside Send
    ASSERT_TRUE(StepUntil([&] { return json.Reported() && text.Reported() && bytes.Reported() && empty.Reported(); }));
    for (auto *sent : {&json, &text, &bytes, &empty})
        EXPECT_EQ(sent->reports, std::vector<NetEventType>{NetEventType::Complete});
    EXPECT_EQ(std::get<JsonValue>(json.http->Data())["name"].AsString(), "中文");
    EXPECT_EQ(std::get<std::string>(text.http->Data()), R"({"code":0,"name":"中文"})");
    EXPECT_EQ(std::get<std::vector<uint8_t>>(bytes.http->Data()), (std::vector<uint8_t>{0, 255, 1}));
    // A 204 has no body; for Text that yields an empty string and not the monostate that stands
    // for no data.
    EXPECT_EQ(std::get<std::string>(empty.http->Data()), "");
    EXPECT_EQ(empty.http->StatusCode(), 204);
    EXPECT_EQ(json.http->StatusCode(), 200);
    EXPECT_EQ(json.http->Error(), "");
    // Header lookup ignores case: the name is asked for in lower case, while the Headers text
    // below holds "Content-Type".
    EXPECT_EQ(json.http->GetHeader("content-type"), "application/json");
    EXPECT_NE(json.http->Headers().find("Content-Type:application/json\n"), std::string::npos);
    // A missing header reads as an empty string, not as an error.
    EXPECT_EQ(json.http->GetHeader("X-Missing"), "");
    EXPECT_TRUE(HttpManager::ActiveHttps().empty()); // each left the list when it reported
}

TEST_F(EngineHttpTest, FailuresReportErrorWithTheirText) {
    server.Route("/html", ServedResponse::Body("<html>busy</html>"));
    server.Route("/500", ServedResponse::Body("oops", 500));
    Sent notJson, failed;
    notJson.http->Send(server.Url("/html"));
    failed.http->Send(server.Url("/500"));
    ASSERT_TRUE(StepUntil([&] { return notJson.Reported() && failed.Reported(); }));
    EXPECT_EQ(notJson.reports, std::vector<NetEventType>{NetEventType::Error});
    // The transfer itself succeeded, so the status code stays 200 although the conversion failed
    // and the report is Error.
    EXPECT_EQ(notJson.http->StatusCode(), 200);
    // rfind with position 0 tests for a prefix, leaving the rest of the message free to vary.
    EXPECT_EQ(notJson.http->Error().rfind("the response is not JSON: ", 0), 0u) << notJson.http->Error();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(notJson.http->Data()));
    EXPECT_EQ(failed.reports, std::vector<NetEventType>{NetEventType::Error});
    EXPECT_EQ(failed.http->StatusCode(), 500);
    // For an HTTP error the text is the status line, not the body "oops".
    EXPECT_EQ(failed.http->Error(), "HTTP/1.1 500 Internal Server Error");
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
}

TEST_F(EngineHttpTest, PostsTheBodyWithTheHeaderPairs) {
    server.Route("/echo", ServedResponse::Echo());
    Sent sent;
    sent.http->SetTimeout(2);
    // Headers are a flat list in which names and values alternate: "sign" is "abc", "time" is
    // "17".
    sent.http->Send(server.Url("/echo"), std::string(R"({"a":1})"), HttpRequestMethod::Post, HttpResponseType::Json,
                    {"sign", "abc", "time", "17"});
    ASSERT_TRUE(StepUntil([&] { return sent.Reported(); }));
    EXPECT_EQ(std::get<JsonValue>(sent.http->Data())["a"].ToInt32(), 1);
    auto received = server.Requests().at(0);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.Header("sign"), "abc");
    EXPECT_EQ(received.Header("time"), "17");
    EXPECT_EQ(sent.http->Timeout(), 2);
}

TEST_F(EngineHttpTest, TheUrlIsEscapedBeforeItIsSent) {
    server.Route("/中文 x", ServedResponse::Body("ok"));
    Sent sent;
    sent.http->Send(server.Url("/中文 x?q=a b&r=%41"), std::nullopt, HttpRequestMethod::Get, HttpResponseType::Text);
    // Spaces and non-ASCII bytes are percent-encoded, so "中" becomes its UTF-8 bytes %E4%B8%AD.
    // The existing %41 is kept and not turned into %2541, and the separators ?, & and = stay as
    // they are.
    EXPECT_EQ(sent.http->Url(), server.Url("/%E4%B8%AD%E6%96%87%20x?q=a%20b&r=%41"));
    ASSERT_TRUE(StepUntil([&] { return sent.Reported(); }));
    EXPECT_EQ(sent.reports, std::vector<NetEventType>{NetEventType::Complete});
    // The server counts by the decoded path without the query, so the route matches the unescaped
    // name.
    EXPECT_EQ(server.RequestCount("/中文 x"), 1);
}

TEST_F(EngineHttpTest, MisuseIsRefusedBeforeAnythingIsSent) {
    Sent sent;
    EXPECT_EQ(
        test::ThrownMessage([&] { sent.http->Send(server.Url("/"), std::nullopt, static_cast<HttpRequestMethod>(7)); }),
        "目前不支持（7）http请求方式");
    // Reuses the same object: the refused method did not use up its one Send, or the message would
    // be a different one.
    EXPECT_EQ(test::ThrownMessage([&] {
                  sent.http->Send(server.Url("/"), std::nullopt, HttpRequestMethod::Get, HttpResponseType::Json,
                                  {"sign", "abc", "time"});
              }),
              "EngineHttp: the header list has an odd length (3): \"time\" has no value");
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
    // One step gives a request that was queued by mistake the chance to reach the server.
    Engine::Step(0.016f);
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(EngineHttpTest, SilentAbortReportsNothingAndStaysListed) {
    // The delay keeps both requests unanswered while they are aborted.
    server.Route("/slow", ServedResponse::Body("{}").Delay(5));
    Sent silent, loud;
    silent.http->Send(server.Url("/slow"));
    loud.http->Send(server.Url("/slow"));
    silent.http->Abort(true);
    loud.http->Abort(false);
    ASSERT_TRUE(StepUntil([&] { return loud.Reported(); }));
    EXPECT_EQ(loud.reports, std::vector<NetEventType>{NetEventType::Error});
    EXPECT_EQ(loud.http->Error(), "Request aborted");
    // Further steps, so that a late report from the silent request would be noticed.
    for (int i = 0; i < 5; ++i) Engine::Step(0.016f);
    EXPECT_TRUE(silent.reports.empty());
    ASSERT_EQ(HttpManager::ActiveHttps().size(), 1u);
    EXPECT_EQ(HttpManager::ActiveHttps()[0].get(), static_cast<IHttpRequest *>(silent.http.get()));
    // The list is shared by all tests in the process; the silent request would otherwise stay and
    // spoil later checks of its size.
    HttpManager::DestroyActiveHttps();
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
}

TEST_F(EngineHttpTest, OneObjectServesOneRequest) {
    server.Route("/a", ServedResponse::Body("{}"));
    Sent sent;
    sent.http->Send(server.Url("/a"));
    // Refused while the first request is still pending; that one carries on and reports exactly
    // once.
    EXPECT_THROW(sent.http->Send(server.Url("/a")), ZemraException);
    ASSERT_TRUE(StepUntil([&] { return sent.Reported(); }));
    EXPECT_EQ(sent.reports.size(), 1u);
    // The response can be asked for before anything is sent; its status code is then 0.
    EXPECT_EQ(EngineHttp::Create()->Response()->StatusCode(), 0);
}

} // namespace
} // namespace zemra
