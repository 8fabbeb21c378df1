/*
 * Drives a list of tasks with a cursor, _taskIndex: a child's report moves it on, repeats the same
 * step or ends the run. NextTask and RetryTask both start the child through RunTask, and its
 * report leads back here. _retryTimes counts the failures of the current step only.
 */
#include "zemra/net/net_task_sequence.h"

#include "zemra/core/logger.h"

namespace zemra {

void NetTaskSequence::OnStartTasks() {
    _retryTimes = 0;
    _taskIndex = 0;
    RunTask(Tasks[0]);
}

void NetTaskSequence::OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &, NetErrorType errorType) {
    // Reported before the index moves: a report from the 2nd of 4 steps gives (1 + 1) / 4 = 0.5.
    OnChildProgress(1);
    if (errorType == NetErrorType::Stop || IsStop)
        OnCompleteAllTasks(succeed);
    else if (errorType == NetErrorType::Next || succeed)
        NextTask(succeed);
    else
        RetryTask();
}

void NetTaskSequence::OnChildError(const std::shared_ptr<INetTask> &, NetErrorType errorType) {
    switch (errorType) {
    case NetErrorType::Retry:
        return RetryTask();
    case NetErrorType::Next:
        return NextTask(false);
    case NetErrorType::NextNoError:
        return NextTask(true);
    case NetErrorType::DoNothing:
        return;
    case NetErrorType::Stop:
        return OnCompleteAllTasks(false);
    default:
        ThrowBadErrorType(errorType);
    }
}

void NetTaskSequence::NextTask(bool succeed) {
    _retryTimes = 0;
    ++_taskIndex;
    // Only the last step's result is used; an earlier failure passed over with Next is forgotten.
    if (_taskIndex >= TaskCount())
        OnCompleteAllTasks(succeed);
    else
        RunTask(Tasks[_taskIndex]);
}

void NetTaskSequence::RetryTask() {
    ++_retryTimes;
    const auto task = Tasks[_taskIndex];
    // With MaxRetyTimes 3, the 4th failure of a step goes to OnFailedTask.
    if (_retryTimes <= MaxRetyTimes) {
        Logger::Warn("Retry task: " + task->Name() + ": " + std::to_string(_retryTimes));
        RunTask(task, true);
        return;
    }
    if (OnFailedTask(task) == NetErrorType::Next)
        NextTask(false);
    else
        OnCompleteAllTasks(false);
}

void NetTaskSequence::OnRestartTasks(bool onlyFailedTasks) {
    if (!onlyFailedTasks) _taskIndex = 0;
    // Also catches a full restart of an empty list, where Tasks[0] would not exist.
    if (_taskIndex >= TaskCount()) {
        OnCompleteAllTasks(true);
        return;
    }
    _retryTimes = 0;
    RunTask(Tasks[_taskIndex], true);
}

void NetTaskSequence::OnChildProgress(float percent) {
    if (Progress) Progress((static_cast<float>(_taskIndex) + percent) / static_cast<float>(TaskCount()));
}

} // namespace zemra
