/*
 * Puts the net tests' shared setting into the process-wide clock, logger, transport and NetServer,
 * and on destruction drops open requests and the logger. The clock comes first and SetConfig last.
 */
#include "net/net_env.h"

#include "zemra/assets/engine_http.h"
#include "zemra/core/game_entry.h"
#include "zemra/core/logger.h"
#include "zemra/net/http_manager.h"
#include "zemra/platform/engine/scene_object.h"
#include "zemra/platform/engine/wall_clock.h"

namespace zemra::test {

NetEnv::NetEnv() {
    // The source counts in microseconds. The extra 456 lies below a millisecond and must vanish
    // when the time is cut to milliseconds, leaving kFixedNowMs.
    WallClock::SetUtcNowSource([] { return kFixedNowMs * 1000 + 456; });
    WallClock::SetZoneOffset(8 * 3600);
    SceneObject::Create("Game")->AddBehaviour<GameEntry>(); // advances Timer::Global() every frame
    Logger::SetLogger(logger);
    HttpManager::SetHttpRequestCreator(EngineHttp::Create);
    NetServer::Instance()->SetConfig(Config());
}

NetEnv::~NetEnv() {
    // Runs before the members are destroyed, so requests end while the server and the logger still
    // exist.
    HttpManager::DestroyActiveHttps();
    Logger::SetLogger(nullptr);
}

NetServer::Config NetEnv::Config() const {
    NetServer::Config config;
    config.AppId = kAppId;
    config.AppSecret = kAppSecret;
    config.Server = server.Url();
    config.AdminServer = server.Url();
    config.AdminSecret = kAdminSecret;
    config.ServerMap =
        StringMap{{"login", "/api/login"}, {"bag", "/api/bag"}, {"admin", "/admin/report"}, {"cdn", "/cdn/list.json"}};
    config.Channel = 32;
    config.Version = "1.2";
    return config;
}

void RecordingListener::OnComplete(const std::shared_ptr<IHttpResponse> &response) {
    calls.push_back("complete");
    last = response;
}

void RecordingListener::OnError(const std::shared_ptr<IHttpResponse> &response) {
    calls.push_back("error");
    last = response;
}

} // namespace zemra::test
