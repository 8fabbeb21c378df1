// Starts all its tasks at once and finishes when none is running any more, with true only when
// every task completed. Transport errors are retried per task; a server error code is not (it only
// makes the result false). Owned by std::shared_ptr; main thread only. The reactions are below.
#pragma once

#include "zemra/net/net_task_container.h"

#include <unordered_map>

// OnChildComplete: a failure reported with Retry (a nested container) is retried; otherwise the
// container waits for the other running tasks, then finishes. OnChildError: Retry retries, Next
// gives the task up, NextNoError counts it as done, DoNothing waits (if nothing else runs the
// container stays waiting until restarted), Stop stops; None or another value throws
// ZemraException "OnChildError errorType: <name>". Each retry logs the warning
// "Retry task: <name>: <tasks running>"; past MaxRetyTimes, OnFailedTask answers Retry (run it
// afresh; each further failure asks again) or anything else (stop). Stop() starts and retries no
// more tasks; the container finishes when the running ones have reported. A child that finishes
// inside its own start (an empty nested container) does not finish the container while the
// others are still being started.
namespace zemra {

class NetTaskParallel : public NetTaskContainer {
public:
    explicit NetTaskParallel(TaskList tasks = {}, int32_t maxRetryTimes = 3)
        : NetTaskContainer(std::move(tasks), maxRetryTimes) {}

    void OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &childTask,
                         NetErrorType errorType = NetErrorType::None) override;
    void OnChildError(const std::shared_ptr<INetTask> &childTask, NetErrorType errorType) override;
    void OnChildProgress(float percent) override;

    int32_t RunningTaskCount() const { return _runningTaskCount; }

protected:
    void OnStartTasks() override;
    void OnRestartTasks(bool onlyFailedTasks) override;

private:
    void RunSingleTask(const std::shared_ptr<INetTask> &task, bool isRetry);
    void CompleteTask(const std::shared_ptr<INetTask> &task);
    bool IsComplete(const INetTask *task) const;
    void TryStop();
    void RetryTask(const std::shared_ptr<INetTask> &task);
    // Runs `launch` (which starts tasks), finishing afterwards if a task asked to meanwhile.
    template <typename F> void Launch(F &&launch);

    std::unordered_map<const INetTask *, int32_t> _taskRetryTimes;
    int32_t _runningTaskCount = 0;
    TaskList _completeTasks;
    bool _launching = false;
    bool _finishAfterLaunch = false;
};

} // namespace zemra
