/*
 * Sends real requests to a loopback server and checks when HttpRequest reports success, which
 * callbacks run and in what order. A request finishes while the engine is stepped, so the tests
 * wait with StepUntil and look at the recorded calls afterwards. The outcome callback, success or
 * error, comes first and complete follows, unless a handler clears it or the request is destroyed.
 */
#include "zemra/assets/http_request.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::LoopbackServer;
using test::ServedResponse;
using test::StepUntil;

// Records the callbacks in the order they run.
struct Recorder {
    std::vector<std::string> calls;
    void Attach(HttpRequest &http) {
        http.OnSuccess = [this] { calls.push_back("success"); };
        http.OnError = [this] { calls.push_back("error"); };
        http.OnComplete = [this] { calls.push_back("complete"); };
    }
    // Relies on complete being the last callback, so a test that suppresses it has to wait for
    // something else.
    bool Finished() const { return !calls.empty() && calls.back() == "complete"; }
};

// Only 200, 204 and the code 0 of a file URL count as success here. 201 is reported as an error
// although the server answered normally, and Error() then holds the status line.
TEST(HttpRequestTest, SuccessRuleAndCallbackOrder) {
    LoopbackServer server;
    server.Route("/200", ServedResponse::Body("ok"));
    server.Route("/204", ServedResponse::Status(204));
    server.Route("/201", ServedResponse::Body("created", 201));
    server.Route("/404", ServedResponse::Body("no", 404));
    server.Route("/500", ServedResponse::Status(500));
    test::TempDir dir;
    test::WriteFile(dir / "local.json", "{}");
    struct Case {
        std::string url;
        int code;
        std::string first, error;
    } cases[] = {
        {server.Url("/200"), 200, "success", ""},
        {server.Url("/204"), 204, "success", ""},
        {"file://" + (dir / "local.json").string(), 0, "success", ""},
        {server.Url("/201"), 201, "error", "HTTP/1.1 201 Created"}, // no engine error text: the status line
        {server.Url("/404"), 404, "error", "HTTP/1.1 404 Not Found"},
        {server.Url("/500"), 500, "error", "HTTP/1.1 500 Internal Server Error"},
    };
    for (const auto &c : cases) {
        // A new request for each case, because one HttpRequest can be sent only once.
        HttpRequest http;
        Recorder recorder;
        recorder.Attach(http);
        http.Get(c.url);
        EXPECT_TRUE(recorder.calls.empty()); // never inside Send
        ASSERT_TRUE(StepUntil([&] { return recorder.Finished(); })) << c.url;
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{c.first, "complete"})) << c.url;
        EXPECT_EQ(http.ResponseCode(), c.code);
        EXPECT_EQ(http.Error(), c.error);
    }
}

// The body, as text and as raw data, and the full progress are available while OnSuccess runs. The
// server echoes the posted bytes, so the comparison also shows that UTF-8 text passes through
// unchanged.
TEST(HttpRequestTest, BodyIsReadableInTheCallbacks) {
    LoopbackServer server;
    server.Route("/echo", ServedResponse::Echo());
    HttpRequest http;
    std::string text, contentType;
    http.OnSuccess = [&] {
        text = http.ResponseText();
        EXPECT_EQ(http.ResponseData(), text);
        EXPECT_FLOAT_EQ(http.DownloadProgress(), 1.0f);
    };
    http.SetRequestHeader("sign", "abc");
    http.Post(server.Url("/echo"), std::string("{\"name\":\"中文\"}"));
    ASSERT_TRUE(StepUntil([&] { return !text.empty(); }));
    EXPECT_EQ(text, "{\"name\":\"中文\"}");
    auto received = server.Requests().at(0);
    EXPECT_EQ(received.method, "POST");
    // The test sets no content type, so this is the default that Post adds for a string body.
    EXPECT_EQ(received.Header("Content-Type"), "application/json");
    EXPECT_EQ(received.Header("sign"), "abc");
}

// Lookup by name ignores case, and a header that was not sent gives nullopt. The combined text has
// one name:value line per header, each ended by a newline and with no space after the colon.
TEST(HttpRequestTest, ResponseHeaders) {
    LoopbackServer server;
    server.Route("/h", ServedResponse::Body("x").Header("X-One", "1").Header("X-Two", "two words"));
    HttpRequest http;
    bool done = false;
    http.OnComplete = [&] { done = true; };
    http.Head(server.Url("/h"));
    ASSERT_TRUE(StepUntil([&] { return done; }));
    EXPECT_EQ(http.GetResponseHeader("x-one"), "1");
    EXPECT_EQ(http.GetResponseHeader("X-Missing"), std::nullopt);
    std::string all = http.GetAllResponseHeaders();
    EXPECT_NE(all.find("X-One:1\n"), std::string::npos);
    EXPECT_NE(all.find("X-Two:two words\n"), std::string::npos);
    EXPECT_EQ(all.back(), '\n');
    EXPECT_EQ(all.find(": "), std::string::npos);
}

TEST(HttpRequestTest, AFailureHandlerThatClearsOnCompleteSuppressesIt) {
    LoopbackServer server;
    server.Route("/404", ServedResponse::Status(404));
    HttpRequest http;
    Recorder recorder;
    recorder.Attach(http);
    // Replaces the handler set by Attach. OnComplete is cleared before its turn comes, so the
    // request must look at it again after OnError.
    http.OnError = [&] {
        recorder.calls.push_back("error");
        http.OnComplete = nullptr;
    };
    http.Get(server.Url("/404"));
    ASSERT_TRUE(StepUntil([&] { return !recorder.calls.empty(); }));
    // A few more steps give a late complete the chance to show up.
    for (int i = 0; i < 3; ++i) Engine::Step(0.016f);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"error"});
}

TEST(HttpRequestTest, TimeoutAndAbortReportErrors) {
    LoopbackServer server;
    server.Route("/slow", ServedResponse::Body("late").Delay(5));
    HttpRequest timed;
    Recorder timedCalls;
    timedCalls.Attach(timed);
    // The timeout of 1 is far below the delay of 5, so the timeout ends this request before the
    // server answers.
    timed.Get(server.Url("/slow"), std::nullopt, 1);

    HttpRequest aborted;
    Recorder abortedCalls;
    abortedCalls.Attach(aborted);
    aborted.Get(server.Url("/slow"));
    // One step gets the request under way before it is aborted. Abort still leads to error and
    // complete, as any failure does.
    Engine::Step(0.016f);
    aborted.Abort();
    ASSERT_TRUE(StepUntil([&] { return timedCalls.Finished() && abortedCalls.Finished(); }));
    EXPECT_EQ(timedCalls.calls, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(timed.Error(), "Request timeout");
    EXPECT_EQ(abortedCalls.calls, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(aborted.Error(), "Request aborted");
    aborted.Abort(); // done: nothing happens
    Engine::Step(0.016f);
    EXPECT_EQ(abortedCalls.calls.size(), 2u);
}

TEST(HttpRequestTest, DestroyedInsideOrBeforeItsCallbacks) {
    LoopbackServer server;
    server.Route("/404", ServedResponse::Status(404));
    server.Route("/slow", ServedResponse::Body("x").Delay(0.5));
    std::vector<std::string> calls;
    auto inside = std::make_unique<HttpRequest>();
    inside->OnError = [&] {
        // Recorded before the reset, because destroying the request may also destroy this running
        // lambda and its captures.
        calls.push_back("error");
        inside.reset();
    };
    inside->OnComplete = [&] { calls.push_back("complete"); };
    inside->Get(server.Url("/404"));

    auto before = std::make_unique<HttpRequest>();
    before->OnComplete = [&] { calls.push_back("never"); };
    before->Get(server.Url("/slow"));
    Engine::Step(0.016f);
    // Destroyed while the response is still pending, so its OnComplete must not run.
    before.reset();
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    for (int i = 0; i < 3; ++i) Engine::Step(0.016f);
    EXPECT_EQ(calls, std::vector<std::string>{"error"});
}

// The second Get throws right away, whether or not the first one has been answered.
TEST(HttpRequestTest, SendsOnce) {
    HttpRequest http;
    http.Get("http://127.0.0.1:1/");
    EXPECT_THROW(http.Get("http://127.0.0.1:1/"), ZemraException);
}

} // namespace
} // namespace zemra
