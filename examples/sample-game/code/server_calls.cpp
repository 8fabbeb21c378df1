/*
 * Sends the player's progress to a game server as two tasks in sequence. FromLaunchArguments
 * configures the shared NetServer from the launch arguments and the key file; SignInAndSave then
 * runs the sign-in task, which stores the token and player id, and the task that posts coins and
 * level. Each task logs its own outcome, and the flow's overall result goes to a shared optional
 * that Result reads.
 */
#include "server_calls.h"

#include "zemra/assets/engine_http.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/net/game_net_task.h"
#include "zemra/net/http_manager.h"
#include "zemra/net/net_server.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"

namespace sample_game {

using namespace zemra;

namespace {

// Every line the tasks log passes through here, so that secrets in server or transport messages
// are masked before they reach the log.
void Report(const std::string &line) { LogConsole::Info(NetServer::MaskSecrets("sample-game: " + line)); }

// The answer's message for a log line: the server's "msg", else its code.
std::string Refusal(const JsonValue &answer) {
    // Both fields are optional, and an answer that is not an object has neither. Code 5 with the
    // message "busy" gives "refused (code 5: busy)"; with neither field the text is "refused (code
    // none)".
    const JsonValue *msg = answer.IsObject() ? answer.Find("msg") : nullptr;
    const JsonValue *code = answer.IsObject() ? answer.Find("code") : nullptr;
    return "refused (code " + (code ? code->Text() : std::string("none")) + (msg ? ": " + msg->Text() : "") + ")";
}

class SignInTask : public GameNetTask {
public:
    SignInTask() : GameNetTask("sign-in") {}

protected:
    void OnTaskStart() override {
        JsonValue body = JsonValue::NewObject();
        body.Set("openId", NetServer::Instance()->OpenId);
        NetServer::Instance()->SendToServer("signIn", body, NetEvent(), false);
    }
    void OnTaskComplete(const JsonValue &answer, const std::shared_ptr<IHttpResponse> &) override {
        // The fields are looked up only when data is an object. Without a token the stored one is
        // replaced by an empty string, while a missing uid leaves the stored id alone.
        const JsonValue *data = answer.Find("data");
        const JsonValue *token = data && data->IsObject() ? data->Find("token") : nullptr;
        NetServer::SetToken(token ? token->Text() : "");
        if (const JsonValue *uid = data && data->IsObject() ? data->Find("uid") : nullptr)
            NetServer::SetUId(uid->Text());
        Report("sign-in: ok, player " + NetServer::UId());
    }
    void OnTaskCompleteError(const JsonValue &answer, const std::shared_ptr<IHttpResponse> &) override {
        Report("sign-in: " + Refusal(answer));
    }
    void OnTaskError(const std::string &error, const std::shared_ptr<IHttpResponse> &) override {
        Report("sign-in: failed: " + error);
    }
};

class SaveCoinsTask : public GameNetTask {
public:
    explicit SaveCoinsTask(const IdleGame &game) : GameNetTask("save-coins"), _game(game) {}

protected:
    void OnTaskStart() override {
        // Read when the task starts, not when it is created, so coins earned during sign-in are
        // included. The copy is kept because the game goes on earning while the request runs, and
        // the log must name the amount that was sent.
        _coins = _game.Coins();
        JsonValue body = JsonValue::NewObject();
        body.Set("coins", BigNumberHelper::ToJson(_coins));
        body.Set("level", _game.Level());
        NetServer::Instance()->SendToServer("saveCoins", body, NetEvent(), true);
    }
    void OnTaskComplete(const JsonValue &, const std::shared_ptr<IHttpResponse> &) override {
        Report("save-coins: ok, saved " + CoinsText(_coins) + " coins");
    }
    void OnTaskCompleteError(const JsonValue &answer, const std::shared_ptr<IHttpResponse> &) override {
        Report("save-coins: " + Refusal(answer));
    }
    void OnTaskError(const std::string &error, const std::shared_ptr<IHttpResponse> &) override {
        Report("save-coins: failed: " + error);
    }

private:
    // Not owned: the game has to outlive the flow, which is why the module drops its ServerCalls
    // first.
    const IdleGame &_game;
    BigNumber _coins;
};

} // namespace

std::unique_ptr<ServerCalls> ServerCalls::FromLaunchArguments() {
    auto server = Application::LaunchArgument("game-server");
    if (!server || server->empty()) return nullptr;
    auto keyFile = Application::LaunchArgument("game-server-key");
    if (!keyFile || keyFile->empty()) {
        LogConsole::Error("sample-game: a game server is named but no key file (game-server-key)");
        return nullptr;
    }
    NetServer::Config config;
    // One handler covers an unreadable file, text that is not JSON and a missing appId or
    // appSecret; the error names the file, and the caller gets null.
    try {
        auto key = JsonValue::Parse(Files::ReadAllText(*keyFile));
        config.AppId = key.At("appId").AsString();
        config.AppSecret = key.At("appSecret").AsString();
        config.Server = *server;
        // The map is optional in the config, so it is created before entries are set. Its keys
        // must match the names the tasks pass to SendToServer.
        config.ServerMap = StringMap{};
        config.ServerMap->Set("signIn", SignInPath);
        config.ServerMap->Set("saveCoins", SavePath);
        config.Channel = 32;
        config.Version = Application::Version().empty() ? "1.0.0" : Application::Version();
        NetServer::Instance()->SetConfig(std::move(config));
    } catch (const std::exception &e) {
        LogConsole::Error(std::string("sample-game: the game server's key file ") + *keyFile + ": " + e.what());
        return nullptr;
    }
    // SignInTask sends this id, so it has to be set before the flow starts.
    NetServer::Instance()->OpenId = "sample-player";
    HttpManager::SetHttpRequestCreator(EngineHttp::Create);
    return std::unique_ptr<ServerCalls>(new ServerCalls());
}

void ServerCalls::SignInAndSave(const IdleGame &game) {
    _flow = std::make_shared<NetTaskSequence>(
        NetTaskContainer::TaskList{std::make_shared<SignInTask>(), std::make_shared<SaveCoinsTask>(game)}, 1);
    _flow->SetName("sign-in and save");
    *_result = std::nullopt;
    // The callback holds the shared result rather than this, so it can still write its outcome
    // after the ServerCalls object is gone. It is set before Start so that a flow ending at once
    // is not missed.
    _flow->Complete = [result = _result](bool succeed) { *result = succeed; };
    _flow->Start();
}

} // namespace sample_game
