/*
 * Drives one task from start to verdict. Start remembers the container and runs the subclass's
 * OnTaskStart; the listener callbacks then run a subclass hook first and report to the container
 * last. Both verdict paths return a bool, which OnComplete passes on. The container is held
 * weakly, so a task without a living one still runs its hooks and reports to nobody.
 */
#include "zemra/net/game_net_task.h"

#include "zemra/base/format.h"
#include "zemra/base/type_name.h"
#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/net/net_server.h"
#include "zemra/net/net_task_container.h"

namespace zemra {

std::string GameNetTask::Name() const { return _name.empty() ? TypeName(*this) : _name; }

// Uses lock() rather than shared_from_this(), so that a task not owned by a shared_ptr fails with
// its own name in the message instead of std::bad_weak_ptr.
std::shared_ptr<INetEvent> GameNetTask::NetEvent() {
    auto self = weak_from_this().lock();
    if (!self) throw ZemraException(Name() + ": a GameNetTask must be owned by std::shared_ptr (make_shared)");
    return self;
}

void GameNetTask::Start(const std::shared_ptr<NetTaskContainer> &container) {
    // Set before OnTaskStart so that the hook can already reach Container().
    _container = container;
    OnTaskStart();
}

void GameNetTask::OnComplete(const std::shared_ptr<IHttpResponse> &response) {
    bool succeed;
    // A null response and a body of another variant type, such as text, both give a null pointer
    // here and end as a failed completion.
    if (const auto *json = response ? std::get_if<JsonValue>(&response->Data()) : nullptr)
        succeed = ProcessComplete(*json, response);
    else
        succeed = ProcessUnjudgeable("the answer is not JSON", JsonValue(), response);
    if (auto container = Container()) container->OnChildComplete(succeed, shared_from_this(), NetErrorType::None);
}

bool GameNetTask::ProcessComplete(const JsonValue &data, const std::shared_ptr<IHttpResponse> &response) {
    const JsonValue *code = data.IsObject() ? data.Find("code") : nullptr;
    if (!code) return ProcessUnjudgeable("the answer has no \"code\"", data, response);
    if (!code->IsInt()) return ProcessUnjudgeable("its \"code\" is not an int32", data, response);
    if (code->ToInt32() != 0) {
        const JsonValue *msg = data.Find("msg");
        std::string text = msg ? msg->Text() : "unknown";
        Logger::Log(NetServer::MaskSecrets(
            format("GameNetTask({0}) errCode: {1}, errMsg: {2}", Name(), code->ToInt32(), text)));
        OnTaskCompleteError(data, response);
        return false;
    }
    OnTaskComplete(data, response);
    return true;
}

bool GameNetTask::ProcessUnjudgeable(const std::string &reason, const JsonValue &data,
                                     const std::shared_ptr<IHttpResponse> &response) {
    Logger::Error(NetServer::MaskSecrets(format("GameNetTask({0}) bad answer: {1}", Name(), reason)));
    OnTaskCompleteError(data, response);
    return false;
}

void GameNetTask::OnError(const std::shared_ptr<IHttpResponse> &response) {
    OnTaskError(response ? response->Error() : std::string(), response);
    if (auto container = Container()) container->OnChildError(shared_from_this(), NetErrorType::Retry);
}

} // namespace zemra
