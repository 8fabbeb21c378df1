// The base of one game-server call in a flow: OnTaskStart sends the request (normally through
// NetServer with the task itself as listener), and the answer is judged by its "code": 0 is a
// success, anything else a failed completion, both told to the container with NetErrorType::None;
// a transport error asks the container for a retry. Owned by std::shared_ptr; main thread only.
#pragma once

#include "zemra/net/i_http_response.h"
#include "zemra/net/i_net_event.h"
#include "zemra/net/i_net_task.h"
#include "zemra/platform/formats/json_value.h"

#include <memory>
#include <string>

// An answer that cannot be judged (a body that is no JSON object, no integer "code") is a failed
// completion too, logged with its reason, so the container's policy goes on instead of the flow
// hanging. A non-zero code is logged as "GameNetTask(<Name>) errCode: <code>, errMsg: <msg>" with
// msg "unknown" when the answer has none (secrets masked).
namespace zemra {

class GameNetTask : public INetTask, public INetEvent, public std::enable_shared_from_this<GameNetTask> {
public:
    std::shared_ptr<NetTaskContainer> Container() const override { return _container.lock(); }
    // The name given by the subclass, else the class's simple name.
    std::string Name() const override;
    void Start(const std::shared_ptr<NetTaskContainer> &container) override;

    void OnComplete(const std::shared_ptr<IHttpResponse> &response) override;
    void OnError(const std::shared_ptr<IHttpResponse> &response) override;

protected:
    GameNetTask() = default;
    explicit GameNetTask(std::string name) : _name(std::move(name)) {}

    void SetName(std::string name) { _name = std::move(name); }
    // This task as the listener of its own request; ZemraException for a task not owned by
    // std::shared_ptr.
    std::shared_ptr<INetEvent> NetEvent();

    virtual void OnTaskComplete(const JsonValue &, const std::shared_ptr<IHttpResponse> &) {}
    virtual void OnTaskCompleteError(const JsonValue &, const std::shared_ptr<IHttpResponse> &) {}
    virtual void OnTaskError(const std::string &, const std::shared_ptr<IHttpResponse> &) {}
    // True when the answer's code is 0.
    virtual bool ProcessComplete(const JsonValue &data, const std::shared_ptr<IHttpResponse> &response);
    virtual void OnTaskStart() = 0;

private:
    // False, logged, when the answer has no judgeable code.
    bool ProcessUnjudgeable(const std::string &reason, const JsonValue &data,
                            const std::shared_ptr<IHttpResponse> &response);

    std::weak_ptr<NetTaskContainer> _container;
    std::string _name;
};

} // namespace zemra
