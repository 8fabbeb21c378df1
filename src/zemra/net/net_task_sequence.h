// Runs its tasks one at a time in list order; a failed step is retried (a server error code as
// well as a transport error) and the sequence's result is that of its last step. Owned by
// std::shared_ptr; main thread only. The reactions to each NetErrorType are below.
#pragma once

#include "zemra/net/net_task_container.h"

// OnChildComplete: Stop (or a requested stop) finishes with the child's result; Next or success
// goes on to the next step; a failure retries the step. OnChildError: Retry retries, Next goes on
// as failed, NextNoError goes on as done, DoNothing waits, Stop finishes with false; None or another
// value throws ZemraException "OnChildError errorType: <name>". Each retry logs the warning
// "Retry task: <name>: <retries so far>"; past MaxRetyTimes, OnFailedTask answers Next (go on as
// failed) or anything else (finish with false). A restart of only the failed tasks resumes at the
// step that failed (or succeeds at once when every step is done).
namespace zemra {

class NetTaskSequence : public NetTaskContainer {
public:
    explicit NetTaskSequence(TaskList tasks = {}, int32_t maxRetryTimes = 3)
        : NetTaskContainer(std::move(tasks), maxRetryTimes) {}

    void OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &childTask,
                         NetErrorType errorType = NetErrorType::None) override;
    void OnChildError(const std::shared_ptr<INetTask> &childTask, NetErrorType errorType) override;
    void OnChildProgress(float percent) override;

protected:
    int32_t TaskIndex() const { return _taskIndex; }
    void OnStartTasks() override;
    void OnRestartTasks(bool onlyFailedTasks) override;

private:
    void NextTask(bool succeed);
    void RetryTask();

    int32_t _retryTimes = 0;
    int32_t _taskIndex = 0;
};

} // namespace zemra
