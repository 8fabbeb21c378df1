// The base of a game-server flow of several tasks (GameNetTask leaves or nested containers):
// children report through OnChildComplete and OnChildError with a NetErrorType that says what to do
// next, and the container finishes with Complete(succeed), telling its parent in turn (with Retry,
// so that a parent retries a nested container that failed). NetTaskSequence and NetTaskParallel
// are the two kinds. Containers must be owned by std::shared_ptr; main thread only.
#pragma once

#include "zemra/net/i_net_task.h"
#include "zemra/net/net_error_type.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A task is attempted once and retried at most MaxRetyTimes times before OnFailedTask decides (the
// base answers Stop). Starting an empty container logs the warning "请先添加INetTask" and succeeds
// at once. A nested container's Progress is bound to its parent's OnChildProgress while the parent
// runs it. A child holds its container weakly, so dropping a flow while a request is in flight
// leaves the request's answer with nobody to tell.
namespace zemra {

class NetTaskContainer : public INetTask, public std::enable_shared_from_this<NetTaskContainer> {
public:
    using TaskList = std::vector<std::shared_ptr<INetTask>>;

    std::shared_ptr<NetTaskContainer> Container() const override { return _container.lock(); }
    std::string Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // When a parent retries this container: restart only its failed tasks (true) or all of them.
    bool RunFailedTasksWhenRetry = true;
    std::function<void(float)> Progress; // 0..1
    std::function<void(bool)> Complete;  // called when the container finishes
    int32_t MaxRetyTimes = 3;            // retries per task after its first attempt
    bool IsStop = false;
    TaskList Tasks;

    void SetTasks(TaskList tasks) { Tasks = std::move(tasks); }
    int32_t TaskCount() const { return static_cast<int32_t>(Tasks.size()); }
    std::shared_ptr<INetTask> FinalTask() const { return Tasks.empty() ? nullptr : Tasks.back(); }
    bool IsFinalTask(int32_t taskIndex) const { return taskIndex + 1 == TaskCount(); }
    // Leaf tasks, nested containers counted by their own leaves.
    int32_t AllSubTasksCount() const;

    void Start(const std::shared_ptr<NetTaskContainer> &parentTask = nullptr) override;
    void RestartFailedTasks(const std::shared_ptr<NetTaskContainer> &parentTask = nullptr);
    // The container finishes once its running children have reported.
    void Stop() { IsStop = true; }

    virtual void OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &childTask,
                                 NetErrorType errorType = NetErrorType::None) = 0;
    virtual void OnChildError(const std::shared_ptr<INetTask> &childTask, NetErrorType errorType) = 0;
    virtual void OnChildProgress(float) {}
    virtual NetErrorType OnFailedTask(const std::shared_ptr<INetTask> &) { return NetErrorType::Stop; }
    virtual void OnCompleteAllTasks(bool succeed);

protected:
    explicit NetTaskContainer(TaskList tasks = {}, int32_t maxRetryTimes = 3)
        : MaxRetyTimes(maxRetryTimes), Tasks(std::move(tasks)) {}

    virtual void OnRestartTasks(bool onlyFailedTasks) = 0;
    virtual void OnStartTasks() = 0;
    void RunTask(const std::shared_ptr<INetTask> &task, bool isRetry = false);
    // shared_from_this, with a clear error for a container not owned by std::shared_ptr.
    std::shared_ptr<NetTaskContainer> Self();
    // The message of a NetErrorType a container cannot act on.
    [[noreturn]] static void ThrowBadErrorType(NetErrorType errorType);

private:
    std::weak_ptr<NetTaskContainer> _container;
    std::string _name = "NetTaskContainer";
};

} // namespace zemra
