/*
 * Runs the child tasks side by side and works out when the group is over. Starts go through Launch
 * and RunSingleTask, which counts the child in _runningTaskCount; a report takes it out again and
 * then retries, waits or calls TryStop. _completeTasks holds the children that are done, and it
 * decides the final result, the progress and what a partial restart skips.
 */
#include "zemra/net/net_task_parallel.h"

#include "zemra/core/logger.h"

#include <algorithm>

namespace zemra {

template <typename F> void NetTaskParallel::Launch(F &&launch) {
    // With an empty nested container first and a request second, the first reports back with the
    // count at 0 and only sets _finishAfterLaunch. The second then raises the count to 1, so
    // nothing finishes here and its later report does it.
    _launching = true;
    _finishAfterLaunch = false;
    launch();
    _launching = false;
    // A task that finished inside its start found nothing running yet; finish now if that is still so.
    bool finish = _finishAfterLaunch && _runningTaskCount == 0;
    _finishAfterLaunch = false;
    if (finish) TryStop();
}

void NetTaskParallel::OnStartTasks() {
    _taskRetryTimes.clear();
    _completeTasks.clear();
    Launch([&] {
        auto tasks = Tasks; // a task's start may change the list
        for (const auto &task : tasks) RunSingleTask(task, false);
    });
}

void NetTaskParallel::RunSingleTask(const std::shared_ptr<INetTask> &task, bool isRetry) {
    if (IsStop) return TryStop();
    // Counted before the start, because a child may report inside it and that report takes the
    // count down.
    ++_runningTaskCount;
    RunTask(task, isRetry);
}

bool NetTaskParallel::IsComplete(const INetTask *task) const {
    return std::any_of(_completeTasks.begin(), _completeTasks.end(), [&](const auto &t) { return t.get() == task; });
}

void NetTaskParallel::CompleteTask(const std::shared_ptr<INetTask> &task) {
    if (!IsComplete(task.get())) _completeTasks.push_back(task);
    OnChildProgress(0);
}

void NetTaskParallel::TryStop() {
    if (_runningTaskCount > 0) {
        // Others are still running: IsStop bars new starts and retries, and a later report comes
        // back here with the count at 0.
        IsStop = true;
        return;
    }
    if (_launching) {
        _finishAfterLaunch = true;
        return;
    }
    bool all = std::all_of(Tasks.begin(), Tasks.end(), [&](const auto &t) { return IsComplete(t.get()); });
    OnCompleteAllTasks(all);
}

void NetTaskParallel::OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &childTask,
                                      NetErrorType errorType) {
    --_runningTaskCount;
    if (succeed) CompleteTask(childTask);
    // A plain failure (None) is not retried: it waits while others run, and the task's absence
    // from _completeTasks makes the result false.
    if (errorType != NetErrorType::Stop && !IsStop) {
        if (!succeed && errorType == NetErrorType::Retry) return RetryTask(childTask);
        if (_runningTaskCount > 0) return;
    }
    TryStop();
}

void NetTaskParallel::OnChildError(const std::shared_ptr<INetTask> &childTask, NetErrorType errorType) {
    --_runningTaskCount;
    switch (errorType) {
    case NetErrorType::Retry:
        return RetryTask(childTask);
    case NetErrorType::Next:
        if (_runningTaskCount <= 0) TryStop();
        return;
    case NetErrorType::NextNoError:
        CompleteTask(childTask);
        if (_runningTaskCount <= 0) TryStop();
        return;
    case NetErrorType::DoNothing:
        return;
    case NetErrorType::Stop:
        return TryStop();
    default:
        ThrowBadErrorType(errorType);
    }
}

void NetTaskParallel::RetryTask(const std::shared_ptr<INetTask> &task) {
    // With MaxRetyTimes 3, failures 1 to 3 run the task again and the 4th asks OnFailedTask. The
    // counter is not reset there, so a 5th failure asks again.
    int32_t retries = ++_taskRetryTimes[task.get()];
    if (retries > MaxRetyTimes) {
        if (OnFailedTask(task) == NetErrorType::Retry)
            RunSingleTask(task, false);
        else
            TryStop();
        return;
    }
    Logger::Warn("Retry task: " + task->Name() + ": " + std::to_string(_runningTaskCount));
    RunSingleTask(task, true);
}

void NetTaskParallel::OnRestartTasks(bool onlyFailedTasks) {
    _taskRetryTimes.clear();
    if (onlyFailedTasks) {
        if (std::all_of(Tasks.begin(), Tasks.end(), [&](const auto &t) { return IsComplete(t.get()); })) {
            OnCompleteAllTasks(true);
            return;
        }
        Launch([&] {
            auto tasks = Tasks;
            for (const auto &task : tasks) {
                if (IsComplete(task.get())) continue;
                Logger::Log(Name() + " restart failed task: " + task->Name());
                RunSingleTask(task, true);
            }
        });
        return;
    }
    _completeTasks.clear();
    Launch([&] {
        auto tasks = Tasks;
        // isRetry leaves the depth to each nested container: one with RunFailedTasksWhenRetry set
        // restarts only its own unfinished tasks.
        for (const auto &task : tasks) RunSingleTask(task, true);
    });
}

void NetTaskParallel::OnChildProgress(float percent) {
    // With 4 tasks, 1 complete and a child at 0.5, this gives (1 + 0.5) / 4 = 0.375; other running
    // children are not included.
    if (Progress) Progress((static_cast<float>(_completeTasks.size()) + percent) / static_cast<float>(TaskCount()));
}

} // namespace zemra
