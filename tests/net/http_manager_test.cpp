/*
 * Checks how requests go from HttpManager to a transport and how results come back through the
 * global timer. A sent request is listed as active until it reports; its result is then a pending
 * delivery, and when the timer fires it reaches the listener or, without one, the global event.
 * The first fixture uses a FakeTransport that reports on command and moves the timer by hand. The
 * second sends real requests to the loopback server, where engine steps move the timer.
 */
#include "zemra/net/http_manager.h"

#include "zemra/core/logger.h"
#include "zemra/net/net_server.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/runtime/global_event.h"
#include "zemra/runtime/timer.h"

#include "net/fake_transport.h"
#include "net/net_env.h"
#include "support/recording_logger.h"
#include "support/thrown.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::FakeTransport;
using test::RecordingListener;

class HttpManagerTest : public testing::Test {
protected:
    // The logger is global state, so it is set for each test and removed in TearDown. Members are
    // built before SetUp runs, so the recording logger already exists here.
    void SetUp() override { Logger::SetLogger(logger); }
    void TearDown() override { Logger::SetLogger(nullptr); }

    std::shared_ptr<test::RecordingLogger> logger = std::make_shared<test::RecordingLogger>();
    // Constructing it is enough to receive HttpManager's requests, which then appear in
    // transport.made in the order they were sent.
    FakeTransport transport;
};

TEST_F(HttpManagerTest, SendHandsEverythingToTheTransportAndListsIt) {
    auto request =
        HttpManager::Post("http://127.0.0.1:9/a", std::string("{}"), HttpResponseType::Json, nullptr, {"sign", "x"}, 7);
    ASSERT_EQ(transport.made.size(), 1u);
    // Refers to the request itself and not to its slot in the vector, so it stays valid when later
    // requests are added.
    auto &sent = *transport.made[0];
    EXPECT_EQ(request.get(), &sent);
    EXPECT_EQ(sent.url, "http://127.0.0.1:9/a");
    EXPECT_EQ(sent.data, "{}");
    EXPECT_EQ(sent.method, HttpRequestMethod::Post);
    EXPECT_EQ(sent.responseType, HttpResponseType::Json);
    EXPECT_EQ(sent.headers, (std::vector<std::string>{"sign", "x"}));
    EXPECT_EQ(sent.timeout, 7);
    // Still 1 because the fake has not reported: a request leaves this list when its result comes
    // in, not when it has been sent.
    EXPECT_EQ(HttpManager::ActiveHttps().size(), 1u);
    HttpManager::Get("u", HttpResponseType::Text, nullptr, {}, 5);
    HttpManager::Head("u", HttpResponseType::Text, nullptr, {}, 5);
    EXPECT_EQ(transport.made[1]->method, HttpRequestMethod::Get);
    // A Get has no body at all, which is different from a body that is present but empty.
    EXPECT_EQ(transport.made[1]->data, std::nullopt);
    EXPECT_EQ(transport.made[2]->method, HttpRequestMethod::Head);
}

TEST_F(HttpManagerTest, SuccessArrivesAfterAMillisecondAndErrorsAfterHalfASecond) {
    auto listener = std::make_shared<RecordingListener>();
    HttpManager::Post("ok", std::string("{}"), HttpResponseType::Json, listener, {}, 5);
    HttpManager::Post("bad", std::string("{}"), HttpResponseType::Json, listener, {}, 5);
    // Both results come in at the same moment, so the different arrival times below are due to the
    // delivery delays alone.
    transport.made[0]->Report(NetEventType::Complete);
    transport.made[1]->Report(NetEventType::Error);
    EXPECT_TRUE(listener->calls.empty()); // never inside the transport's callback
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
    EXPECT_EQ(HttpManager::PendingDeliveries(), 2u);
    // The steps add up around the two limits of 0.001 and 0.5 seconds. After 0.0005 nothing is
    // due, after 0.0011 the success is delivered, after 0.4911 the error still waits, and after
    // 0.5011 it arrives.
    Timer::Global().Update(0.0005f);
    EXPECT_TRUE(listener->calls.empty());
    Timer::Global().Update(0.0006f);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"complete"}));
    EXPECT_EQ(listener->last.get(), transport.made[0].get());
    Timer::Global().Update(0.49f);
    EXPECT_EQ(listener->calls.size(), 1u);
    Timer::Global().Update(0.01f);
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"complete", "error"}));
    EXPECT_EQ(listener->last.get(), transport.made[1].get());
    EXPECT_EQ(HttpManager::PendingDeliveries(), 0u);
}

TEST_F(HttpManagerTest, WithoutAListenerTheResultIsTheGlobalEventNet) {
    std::vector<std::pair<NetEventType, IHttpResponse *>> events;
    // The arguments travel as std::any, and any_cast needs the exact stored type: a NetEventType
    // and a shared_ptr to IHttpResponse. Another type, even a pointer to a derived class, would
    // throw.
    GlobalEvent::AddEvent("event_net", [&](const std::any &type, const std::any &response) {
        events.emplace_back(std::any_cast<NetEventType>(type),
                            std::any_cast<std::shared_ptr<IHttpResponse>>(response).get());
    });
    HttpManager::Get("a", HttpResponseType::Text, nullptr, {}, 5);
    HttpManager::Get("b", HttpResponseType::Text, nullptr, {}, 5);
    transport.made[0]->Report(NetEventType::Complete);
    transport.made[1]->Report(NetEventType::Error);
    transport.made[1]->Report(NetEventType::Progress); // ignored
    // One step of 0.6 seconds passes both delays, and the success still comes before the error.
    Timer::Global().Update(0.6f);
    // Must be an ASSERT, since the following lines index both entries.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(NetEventType::Complete, static_cast<IHttpResponse *>(transport.made[0].get())));
    EXPECT_EQ(events[1], std::make_pair(NetEventType::Error, static_cast<IHttpResponse *>(transport.made[1].get())));
}

TEST_F(HttpManagerTest, DestroyActiveHttpsAbortsSilentlyAndCancelsWhatWasNotDelivered) {
    auto listener = std::make_shared<RecordingListener>();
    for (int i = 0; i < 3; ++i) HttpManager::Get("u", HttpResponseType::Text, listener, {}, 5);
    // Puts the three requests in two states: the first is a pending delivery, the others are still
    // active. DestroyActiveHttps has to clear both kinds.
    transport.made[0]->Report(NetEventType::Error); // received, waiting for its timer
    HttpManager::DestroyActiveHttps();
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
    EXPECT_EQ(HttpManager::PendingDeliveries(), 0u);
    EXPECT_TRUE(transport.made[0]->aborts.empty()); // it had reported already
    // One abort call each, with the flag set to true.
    EXPECT_EQ(transport.made[1]->aborts, std::vector<bool>{true});
    EXPECT_EQ(transport.made[2]->aborts, std::vector<bool>{true});
    transport.made[1]->Report(NetEventType::Complete); // a late completion finds no callback
    // A full second is longer than the error delay, so a delivery that had survived would show up
    // here.
    Timer::Global().Update(1);
    EXPECT_TRUE(listener->calls.empty());
}

TEST_F(HttpManagerTest, FailuresAreLoggedWithSecretsMasked) {
    NetServer::SetToken("tok-123456");
    HttpManager::Get("http://h/a?token=tok-123456", HttpResponseType::Text, nullptr, {}, 5);
    // Code and error text are filled in before Report, because the warning is written from them at
    // that moment. The timer is not moved in this test, so the log line does not wait for the
    // delivery.
    transport.made[0]->code = 502;
    transport.made[0]->error = "HTTP/1.1 502 Bad Gateway";
    transport.made[0]->Report(NetEventType::Error);
    EXPECT_EQ(logger->lines,
              (std::vector<std::string>{
                  "warn:HttpManager: Get http://h/a?token=****** failed (502): HTTP/1.1 502 Bad Gateway"}));
}

TEST_F(HttpManagerTest, SendingWithoutATransportIsAClearError) {
    // Two different failures with their own messages: here there is no creator, while further down
    // a creator exists but returns a null request.
    HttpManager::SetHttpRequestCreator(nullptr);
    EXPECT_EQ(test::ThrownMessage([] { HttpManager::Get("u", HttpResponseType::Text, nullptr, {}, 5); }),
              "HttpManager: no HttpRequestCreator is set (install the transport first)");
    HttpManager::SetHttpRequestCreator([] { return std::shared_ptr<IHttpRequest>(); });
    EXPECT_EQ(test::ThrownMessage([] { HttpManager::Get("u", HttpResponseType::Text, nullptr, {}, 5); }),
              "HttpManager: the HttpRequestCreator gave no request");
}

// Through the engine transport and libcurl, against the loopback game server.
class HttpManagerLoopbackTest : public testing::Test {
protected:
    test::NetEnv env;
};

TEST_F(HttpManagerLoopbackTest, DestroyActiveHttpsWhileRequestsAreInFlight) {
    env.server.Game("/api/login", test::GameAnswer::Ok().Delay(0.3));
    env.server.Game("/api/bag", test::GameAnswer::Ok());
    auto listener = std::make_shared<RecordingListener>();
    // Four requests are active after the next send: three slow ones and the quick "bag" one. When
    // the count falls to 3, the quick one has been received.
    for (int i = 0; i < 3; ++i) NetServer::Instance()->SendToServer("login", JsonValue::Parse("{}"), listener);
    NetServer::Instance()->SendToServer("bag", JsonValue::Parse("{}"), listener);
    // Step until the quick one has been received (its delivery then waits for the timer).
    ASSERT_TRUE(test::StepUntil([&] { return HttpManager::ActiveHttps().size() == 3; }, 20, 0));
    // The quick answer has been received but its timer has not fired, so it is destroyed in the
    // waiting state while the other three are destroyed in flight.
    EXPECT_EQ(HttpManager::PendingDeliveries(), 1u);
    HttpManager::DestroyActiveHttps();
    EXPECT_TRUE(HttpManager::ActiveHttps().empty());
    EXPECT_EQ(HttpManager::PendingDeliveries(), 0u);
    // Well past the server's delay and both delivery delays: nothing arrives.
    for (int i = 0; i < 90; ++i) {
        // Wait lets real time pass for the server's 0.3 second delay, while Step moves engine time
        // by 90 / 60 = 1.5 seconds, past the half-second error delay.
        WebClient::Wait(10);
        Engine::Step(1.0f / 60);
    }
    EXPECT_TRUE(listener->calls.empty());
    // Cancelling a delivery must also remove its timer, not merely keep it from calling the
    // listener.
    EXPECT_EQ(Timer::Global().TimerCount(), 0);
}

} // namespace
} // namespace zemra
