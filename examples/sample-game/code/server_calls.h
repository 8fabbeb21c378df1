// The sample game's calls to its game server through NetServer: sign in, then save the coins, as
// one flow of signed requests, each call's result written as one log line. Only when the launcher
// names a server (launch argument "game-server") and a key file ("game-server-key", a JSON object
// with "appId" and "appSecret"): the secrets never live in the game's code.
#pragma once

#include "idle_game.h"

#include "zemra/net/net_task_sequence.h"

#include <memory>
#include <optional>
#include <string>

namespace sample_game {

class ServerCalls {
public:
    static constexpr const char *SignInPath = "/game/signin";
    static constexpr const char *SavePath = "/game/save";

    // Null when no server is named; a key file it cannot use is logged as an error and gives null.
    static std::unique_ptr<ServerCalls> FromLaunchArguments();

    // Signs in, then saves the game's coins; the flow holds `game` until it ends.
    void SignInAndSave(const IdleGame &game);
    // Null before the first call; true or false once the flow ended.
    std::optional<bool> Result() const { return *_result; }

private:
    std::shared_ptr<zemra::NetTaskSequence> _flow;
    std::shared_ptr<std::optional<bool>> _result = std::make_shared<std::optional<bool>>();
};

} // namespace sample_game
