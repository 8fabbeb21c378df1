// The net client against bare libcurl: 1,000 signed game-server requests to the loopback game
// server, 8 in flight, frames stepped as fast as possible with a fixed delta of 1/60 s, through
// NetServer, HttpManager's timer deliveries and the engine transport (JSON answers parsed); the
// baseline sends the same requests (same bodies, same signed headers, computed beforehand) with a
// bare curl multi loop. Signing and JSON alone are measured beside them, for their share.
#include "zemra/assets/engine_http.h"
#include "zemra/core/game_entry.h"
#include "zemra/net/http_manager.h"
#include "zemra/net/net_server.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/web_client.h"

#include "curl_transfers.h"
#include "support/game_server.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zemra;

constexpr int RequestCount = 1000;
constexpr int InFlight = 8;
constexpr const char *AppId = "bench-app";
constexpr const char *AppSecret = "bench-secret";

// The server starts on first use and its pointer is never deleted, so it outlives the benchmarks
// that share it, with no destruction order to mind at exit. The route is registered before the
// pointer is handed out.
test::GameServer &Server() {
    static auto *server = [] {
        auto *s = new test::GameServer(AppId, AppSecret, "bench-admin");
        s->Game("/api/act", test::GameAnswer::Ok(R"({"gold":120,"items":[1,2,3],"name":"玩家"})"));
        return s;
    }();
    return *server;
}

// The index goes into the body, so requests differ from one another and each needs its own
// signature. The client, the curl baseline and the JSON measurement all build their bodies here,
// which keeps their payloads equal.
JsonValue Body(int i) {
    JsonValue body = JsonValue::NewObject();
    body.Set("id", i);
    body.Set("name", "player");
    body.Set("items", JsonValue::Parse("[1,2,3]"));
    return body;
}

// The game's side: a host that feeds Timer::Global(), the engine transport, the client configured.
void SetUpClient() {
    // A benchmark function can be entered several times while the library settles on an iteration
    // count. The static initialiser runs the setup once per process, so repeated entries do not
    // add another GameEntry to the scene.
    static bool done = [] {
        SceneObject::Create("Game")->AddBehaviour<GameEntry>();
        HttpManager::SetHttpRequestCreator(EngineHttp::Create);
        NetServer::Config config;
        config.AppId = AppId;
        config.AppSecret = AppSecret;
        config.Server = Server().Url();
        config.ServerMap = StringMap{{"act", "/api/act"}};
        config.Channel = 1;
        config.Version = "1.0";
        NetServer::Instance()->SetConfig(config);
        // Uses the same limit as the number of easy handles in the baseline, so both sides have
        // equal concurrency.
        WebClient::SetMaxConcurrent(InFlight);
        return true;
    }();
    (void)done;
}

// Sends the next request each time one is answered, keeping 8 in flight.
class Chain : public INetEvent, public std::enable_shared_from_this<Chain> {
public:
    // sent doubles as the next body's id, from 0 to 999. answered counts failures too, so the
    // frame loop waiting for it still ends when requests fail.
    int sent = 0, answered = 0, failed = 0;
    void SendNext() {
        // shared_from_this needs the Chain to be owned by a shared_ptr already, which is why the
        // benchmark creates it with make_shared. Once all 1,000 are sent this does nothing, and
        // the last requests simply drain.
        if (sent < RequestCount) NetServer::Instance()->SendToServer("act", Body(sent++), shared_from_this(), false);
    }
    void OnComplete(const std::shared_ptr<IHttpResponse> &response) override {
        // std::get throws if the response holds something other than a JsonValue. A parsed answer
        // with a non-zero code counts as failed but still moves the chain on.
        const auto &answer = std::get<JsonValue>(response->Data());
        if (answer["code"].ToInt32() != 0) ++failed;
        ++answered;
        SendNext();
    }
    void OnError(const std::shared_ptr<IHttpResponse> &) override {
        ++failed;
        ++answered;
        SendNext();
    }
};

void BM_NetSignedRequests(benchmark::State &state) {
    SetUpClient();
    for (auto _ : state) {
        auto chain = std::make_shared<Chain>();
        // Only the first eight sends come from here; the other 992 are sent from the completion
        // callbacks while the frames are stepped.
        for (int i = 0; i < InFlight; ++i) chain->SendNext();
        while (chain->answered < RequestCount) Engine::Step(1.0f / 60);
        if (chain->failed) state.SkipWithError("a request failed");
    }
    state.SetItemsProcessed(state.iterations() * RequestCount);
}
// Real time is used because much of a request is spent waiting for the server, which this thread's
// CPU time would not show.
BENCHMARK(BM_NetSignedRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_NetSignedRequests_Baseline(benchmark::State &state) {
    std::string url = Server().Url() + "/api/act";
    std::string time = "1700000000123";
    std::vector<std::string> bodies;
    std::vector<curl_slist *> headers;
    for (int i = 0; i < RequestCount; ++i) {
        bodies.push_back(Body(i).ToJson());
        std::string sign = test::GameServer::Md5Hex(std::string("appid=") + AppId + "&body=" + bodies.back() +
                                                    "&signkey=" + AppSecret + "&time=" + time + "&");
        curl_slist *list = curl_slist_append(nullptr, "Content-Type: application/json");
        list = curl_slist_append(list, ("sign: " + sign).c_str());
        list = curl_slist_append(list, ("time: " + time).c_str());
        headers.push_back(list);
    }
    zemra::bench::CurlTransfers transfers(InFlight);
    for (auto _ : state) {
        std::vector<std::string> answers(RequestCount);
        transfers.Run(RequestCount, [&](CURL *easy, int i) {
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodies[i].c_str());
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(bodies[i].size()));
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers[i]);
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &zemra::bench::CurlTransfers::AppendTo);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answers[i]);
            curl_easy_setopt(easy, CURLOPT_TIMEOUT, 5L);
        });
        if (answers[0].find("\"code\":0") == std::string::npos) state.SkipWithError("the server refused a request");
    }
    for (curl_slist *list : headers) curl_slist_free_all(list);
    state.SetItemsProcessed(state.iterations() * RequestCount);
}
BENCHMARK(BM_NetSignedRequests_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// What one request costs the client in signing (sign text and MD5) and in JSON (body written,
// answer parsed), per 1,000 requests, to set against the times above.
void BM_NetSignAndJson(benchmark::State &state) {
    SetUpClient();
    auto &net = *NetServer::Instance();
    std::string answer = R"({"code":0,"data":{"gold":120,"items":[1,2,3],"name":"玩家"}})";
    // Argument 0 measures signing and 1 measures JSON; the label set at the end tells the two rows
    // apart.
    bool sign = state.range(0) == 0;
    for (auto _ : state) {
        for (int i = 0; i < RequestCount; ++i) {
            if (sign) {
                benchmark::DoNotOptimize(net.Sign(net.GameSignText(R"({"id":1,"name":"player","items":[1,2,3]})", 1)));
            } else {
                benchmark::DoNotOptimize(Body(i).ToJson());
                benchmark::DoNotOptimize(JsonValue::Parse(answer));
            }
        }
    }
    state.SetLabel(sign ? "signing" : "json");
}
BENCHMARK(BM_NetSignAndJson)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
