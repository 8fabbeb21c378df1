/*
 * Supplies what the sequence and parallel containers share: starting, restarting, running one
 * child and reporting the end. Start and RestartFailedTasks record the parent and hand over to the
 * subclass hooks, which start children through RunTask. The children report back to the subclass,
 * which ends the run in OnCompleteAllTasks and so reaches the parent.
 */
#include "zemra/net/net_task_container.h"

#include "zemra/core/logger.h"
#include "zemra/core/zemra_exception.h"

namespace zemra {

int32_t NetTaskContainer::AllSubTasksCount() const {
    int32_t count = 0;
    for (const auto &task : Tasks) {
        // A nested container contributes its leaves, not itself: one leaf plus a container of
        // three gives 1 + 3 = 4, and an empty container adds 0.
        auto *nested = dynamic_cast<const NetTaskContainer *>(task.get());
        count += nested ? nested->AllSubTasksCount() : 1;
    }
    return count;
}

void NetTaskContainer::Start(const std::shared_ptr<NetTaskContainer> &parentTask) {
    _container = parentTask;
    if (Tasks.empty()) {
        Logger::Warn("请先添加INetTask");
        OnCompleteAllTasks(true);
        return;
    }
    IsStop = false;
    OnStartTasks();
}

void NetTaskContainer::RestartFailedTasks(const std::shared_ptr<NetTaskContainer> &parentTask) {
    IsStop = false;
    _container = parentTask;
    OnRestartTasks(true);
}

void NetTaskContainer::RunTask(const std::shared_ptr<INetTask> &task, bool isRetry) {
    auto child = std::dynamic_pointer_cast<NetTaskContainer>(task);
    if (!child) {
        task->Start(Self());
        return;
    }
    // Weak: the child is ours, a strong hold would make a cycle.
    std::weak_ptr<NetTaskContainer> parent = Self();
    child->Progress = [parent](float percent) {
        if (auto container = parent.lock()) container->OnChildProgress(percent);
    };
    if (!isRetry) {
        child->Start(Self());
        return;
    }
    // Same steps as RestartFailedTasks, but the child's own RunFailedTasksWhenRetry decides how
    // much of it runs again.
    child->IsStop = false;
    child->_container = Self();
    child->OnRestartTasks(child->RunFailedTasksWhenRetry);
}

void NetTaskContainer::OnCompleteAllTasks(bool succeed) {
    if (Complete) Complete(succeed);
    // The parent is held weakly, so one that is gone is skipped. Retry has no effect on a success.
    if (auto parent = Container()) parent->OnChildComplete(succeed, Self(), NetErrorType::Retry);
}

std::shared_ptr<NetTaskContainer> NetTaskContainer::Self() {
    auto self = weak_from_this().lock();
    if (!self) throw ZemraException(Name() + ": a NetTaskContainer must be owned by std::shared_ptr (make_shared)");
    return self;
}

void NetTaskContainer::ThrowBadErrorType(NetErrorType errorType) {
    throw ZemraException("OnChildError errorType: " + ToString(errorType));
}

} // namespace zemra
