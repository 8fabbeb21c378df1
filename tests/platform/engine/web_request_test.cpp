#include "zemra/platform/engine/web_request.h"

#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zemra {
namespace {

using test::FilesIn;
using test::LoopbackServer;
using test::ServedResponse;
using test::StepUntil;

std::shared_ptr<WebRequest> Fetch(std::shared_ptr<WebRequest> request) {
    request->Send();
    EXPECT_TRUE(StepUntil([&] { return request->IsDone(); })) << request->Url();
    return request;
}

TEST(WebRequestTest, BuffersBodyAndHeadersOnALaterFrame) {
    LoopbackServer server;
    server.Route("/a", ServedResponse::Body("hello").Type("text/plain").Header("X-Test", "1"));
    auto request = WebRequest::Get(server.Url("/a"));
    int calls = 0;
    request->SetCompleted([&](WebRequest &r) {
        ++calls;
        EXPECT_TRUE(r.IsDone());
    });
    request->Send();
    EXPECT_FALSE(request->IsDone());
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Data(), "hello");
    EXPECT_EQ(request->Text(), "hello");
    EXPECT_EQ(request->Error(), "");
    EXPECT_FALSE(request->IsHttpError());
    EXPECT_FALSE(request->IsNetworkError());
    EXPECT_EQ(request->DownloadedBytes(), 5);
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.0f);
    EXPECT_EQ(request->GetResponseHeader("x-test"), "1");
    EXPECT_EQ(request->GetResponseHeader("Content-Length"), "5");
    EXPECT_EQ(request->GetResponseHeader("X-Missing"), std::nullopt);
}

TEST(WebRequestTest, TextOfIllFormedBytesIsReplacedAndBadJsonIsRefused) {
    LoopbackServer server;
    server.Route("/bytes", ServedResponse::Body("\xFF{\"a\":\xE4\xB8}"));
    auto request = Fetch(WebRequest::Get(server.Url("/bytes")));
    EXPECT_EQ(request->Data(), "\xFF{\"a\":\xE4\xB8}");
    EXPECT_EQ(request->Text(), "\xEF\xBF\xBD{\"a\":\xEF\xBF\xBD}");
    std::string error;
    EXPECT_EQ(JsonValue::TryParse(request->Text(), &error), std::nullopt);
    EXPECT_FALSE(error.empty());
}

TEST(WebRequestTest, FaultsEndInTheirErrorPath) {
    LoopbackServer server;
    std::string body(100000, 'x');
    server.Route("/404", ServedResponse::Body("missing", 404));
    server.Route("/500", ServedResponse::Status(500));
    server.Route("/201", ServedResponse::Body("made", 201));
    server.Route("/cut", ServedResponse::Body(body).CutAfter(1000));
    server.Route("/long", ServedResponse::Body("short").ContentLength(50));
    server.Route("/slow", ServedResponse::Body("late").Delay(5));
    server.Route("/drip", ServedResponse::Body(body).Drip(10, 0.5));
    server.Redirect("/loop", "/loop");
    int refusedPort;
    {
        LoopbackServer stopped;
        refusedPort = stopped.Port();
    }
    struct Case {
        std::string url;
        int timeout;
        long code;
        bool httpError, networkError;
        std::string error;
    } cases[] = {
        {server.Url("/404"), 0, 404, true, false, "HTTP/1.1 404 Not Found"},
        {server.Url("/500"), 0, 500, true, false, "HTTP/1.1 500 Internal Server Error"},
        {server.Url("/201"), 0, 201, false, false, ""},
        {server.Url("/cut"), 0, 200, false, true, "Received an incomplete response body"},
        {server.Url("/long"), 0, 200, false, true, "Received an incomplete response body"},
        {server.Url("/slow"), 1, 0, false, true, "Request timeout"},
        {server.Url("/loop"), 0, 302, false, true, "Redirect limit exceeded"},
        {"http://127.0.0.1:" + std::to_string(refusedPort) + "/x", 0, 0, false, true,
         "Cannot connect to destination host"},
    };
    for (const auto &c : cases) {
        auto request = WebRequest::Get(c.url);
        request->SetTimeout(c.timeout);
        Fetch(request);
        EXPECT_EQ(request->ResponseCode(), c.code) << c.url;
        EXPECT_EQ(request->IsHttpError(), c.httpError) << c.url;
        EXPECT_EQ(request->IsNetworkError(), c.networkError) << c.url;
        EXPECT_EQ(request->Error(), c.error) << c.url;
    }
    // A transfer that stalls below the low-speed limit fails too.
    auto stalled = WebRequest::Get(server.Url("/drip"));
    stalled->SetLowSpeedLimit(1000, 1);
    Fetch(stalled);
    EXPECT_TRUE(stalled->IsNetworkError());
    EXPECT_EQ(stalled->Error(), "stalled: under 1000 bytes in 1 s");
}

TEST(WebRequestTest, FollowsRedirectsAndKeepsConnectionsAlive) {
    LoopbackServer server;
    server.Route("/new", ServedResponse::Body("moved here"));
    server.Redirect("/old", "/new", 301);
    auto request = Fetch(WebRequest::Get(server.Url("/old")));
    EXPECT_EQ(request->ResponseCode(), 200);
    EXPECT_EQ(request->Data(), "moved here");
    for (int i = 0; i < 4; ++i) Fetch(WebRequest::Get(server.Url("/new")));
    EXPECT_EQ(server.RequestCount("/new"), 5);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST(WebRequestTest, ARedirectToAnotherSchemeIsRefused) {
    LoopbackServer server;
    test::TempDir folder;
    test::WriteFile(folder / "secret.txt", "local file");
    server.Redirect("/to-file", "file://" + (folder / "secret.txt").string());
    server.Redirect("/to-ftp", "ftp://127.0.0.1/x");
    for (const char *path : {"/to-file", "/to-ftp"}) {
        auto request = Fetch(WebRequest::Get(server.Url(path)));
        EXPECT_TRUE(request->IsNetworkError()) << path;
        EXPECT_FALSE(request->Error().empty()) << path;
        EXPECT_EQ(request->Data().find("local file"), std::string::npos) << path;
    }
}

TEST(WebRequestTest, UploadsBodyWithHeadersAndMethod) {
    LoopbackServer server;
    server.Route("/echo", ServedResponse::Echo());
    auto request = WebRequest::Create("POST", server.Url("/echo"));
    request->SetUploadData("{\"a\":1}", "application/json");
    request->SetRequestHeader("sign", "abc");
    request->SetRequestHeader("Sign", "def"); // replaces
    Fetch(request);
    EXPECT_EQ(request->Data(), "{\"a\":1}");
    auto received = server.Requests().at(0);
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.Header("Content-Type"), "application/json");
    EXPECT_EQ(received.Header("sign"), "def");
    EXPECT_EQ(received.Header("Expect"), "");

    // The address goes out as given, dot segments included; one with a line break is refused.
    Fetch(WebRequest::Get(server.Url("/a/../echo")));
    EXPECT_EQ(server.Requests().back().path, "/a/../echo");
    auto broken = Fetch(WebRequest::Get(server.Url("/1.0\n/echo")));
    EXPECT_EQ(broken->Error(), "Malformed URL");

    auto head = Fetch(WebRequest::Create("HEAD", server.Url("/echo")));
    EXPECT_EQ(head->ResponseCode(), 200);
    EXPECT_EQ(server.Requests().back().method, "HEAD");
}

TEST(WebRequestTest, MisuseThrows) {
    auto request = WebRequest::Get("http://127.0.0.1:1/");
    EXPECT_THROW(request->SetRequestHeader("bad name", "x"), ZemraException);
    EXPECT_THROW(request->SetRequestHeader("X-Ok", "a\r\nInjected: 1"), ZemraException);
    EXPECT_THROW(WebRequest::Create("GET /", "x"), ZemraException);
    request->Send();
    EXPECT_THROW(request->SetTimeout(3), ZemraException);
    EXPECT_THROW(request->Send(), ZemraException);
    EXPECT_THROW(WebClient::SetMaxConcurrent(0), ZemraException);
}

TEST(WebRequestTest, LimitsConcurrentTransfersAndQueuesTheRestInOrder) {
    // Each answer waits until the test releases it, so the order does not hang on timing.
    std::mutex mutex;
    std::condition_variable changed;
    int released = 0;
    LoopbackServer server;
    for (int i = 0; i < 5; ++i)
        server.Respond("/wait/" + std::to_string(i), [&, i](const test::ReceivedRequest &) {
            std::unique_lock lock(mutex);
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return released > i; });
            return ServedResponse::Body("ok");
        });
    WebClient::SetMaxConcurrent(2);
    std::vector<std::shared_ptr<WebRequest>> requests;
    std::vector<int> order;
    for (int i = 0; i < 5; ++i) {
        requests.push_back(WebRequest::Get(server.Url("/wait/" + std::to_string(i))));
        requests.back()->SetCompleted([&order, i](WebRequest &) { order.push_back(i); });
        requests.back()->Send();
    }
    EXPECT_EQ(WebClient::RunningCount(), 2u);
    EXPECT_EQ(WebClient::QueuedCount(), 3u);
    // One answer at a time, each delivered before the next is released.
    for (int i = 0; i < 5; ++i) {
        {
            std::lock_guard lock(mutex);
            released = i + 1;
        }
        changed.notify_all();
        ASSERT_TRUE(StepUntil([&] { return order.size() == static_cast<size_t>(i + 1); }));
    }
    // The first two finish before the queued ones start.
    EXPECT_LT(std::find(order.begin(), order.end(), 0), std::find(order.begin(), order.end(), 2));
    EXPECT_LT(std::find(order.begin(), order.end(), 1), std::find(order.begin(), order.end(), 4));
    for (auto &r : requests) EXPECT_EQ(r->ResponseCode(), 200);
}

TEST(WebRequestTest, AbortCompletesLaterWithAnError) {
    LoopbackServer server;
    server.Route("/drip", ServedResponse::Body(std::string(1000, 'x')).Drip(10, 0.2));
    test::TempDir dir;
    auto request = WebRequest::Get(server.Url("/drip"));
    request->SetDownloadFile(dir / "f.bin");
    bool called = false;
    request->SetCompleted([&](WebRequest &) { called = true; });
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return request->DownloadedBytes() > 0; }));
    // Partway: progress follows Content-Length.
    EXPECT_GT(request->DownloadProgress(), 0.0f);
    EXPECT_LT(request->DownloadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(request->DownloadProgress(), request->DownloadedBytes() / 1000.0f);
    request->Abort();
    EXPECT_FALSE(request->IsDone());
    EXPECT_FALSE(called);
    Engine::Step(0.016f);
    EXPECT_TRUE(called);
    EXPECT_TRUE(request->IsNetworkError());
    EXPECT_EQ(request->Error(), "Request aborted");
    EXPECT_FALSE(request->CommitFile());
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
    request->Abort(); // done: nothing more happens
}

TEST(WebRequestTest, DisposeStopsTheTransferWithoutCallback) {
    LoopbackServer server;
    server.Route("/slow", ServedResponse::Body("x").Delay(0.3));
    test::TempDir dir;
    auto request = WebRequest::Get(server.Url("/slow"));
    request->SetDownloadFile(dir / "f.bin");
    bool called = false;
    request->SetCompleted([&](WebRequest &) { called = true; });
    request->Send();
    Engine::Step(0.016f);
    request->Dispose();
    EXPECT_EQ(WebClient::RunningCount(), 0u);
    for (int i = 0; i < 3; ++i) Engine::Step(0.016f);
    EXPECT_FALSE(called);
    EXPECT_FALSE(request->IsDone());
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

} // namespace
} // namespace zemra
