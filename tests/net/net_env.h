// What the net tests share: a game host on a fixed clock (UTC 2023-11-14 22:13:20.123, zone +8),
// the engine transport installed, a recording logger, and NetServer configured for a loopback
// GameServer; plus a listener that records what reaches it.
#pragma once

#include "zemra/net/i_net_event.h"
#include "zemra/net/net_server.h"

#include "support/game_server.h"
#include "support/recording_logger.h"

#include <memory>
#include <string>
#include <vector>

namespace zemra::test {

inline constexpr int64_t kFixedNowMs = 1'700'000'000'123;
inline constexpr const char *kAppId = "app-7";
inline constexpr const char *kAppSecret = "app-secret-K9";
inline constexpr const char *kAdminSecret = "admin-secret-Q7";

class NetEnv {
public:
    NetEnv();
    ~NetEnv();
    NetEnv(const NetEnv &) = delete;
    NetEnv &operator=(const NetEnv &) = delete;

    // The configuration SetConfig received: endpoints "login" -> /api/login, "bag" -> /api/bag,
    // "admin" -> /admin/report, "cdn" -> /cdn/list.json.
    NetServer::Config Config() const;

    GameServer server{kAppId, kAppSecret, kAdminSecret};
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
};

// Records "complete" or "error" with the response, in order.
class RecordingListener : public INetEvent {
public:
    void OnComplete(const std::shared_ptr<IHttpResponse> &response) override;
    void OnError(const std::shared_ptr<IHttpResponse> &response) override;

    std::vector<std::string> calls;
    std::shared_ptr<IHttpResponse> last;
};

} // namespace zemra::test
