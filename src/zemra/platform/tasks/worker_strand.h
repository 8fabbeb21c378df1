// WorkerStrand: work for the worker pool that must run one piece at a time, in the order posted
// (the chunks of one download, written and hashed in order). Each piece's `done` reaches the main
// thread as the pool's completions do, so they arrive in posting order too. Copies share the
// strand; work already posted runs even if every copy is gone.
#pragma once

#include "zemra/platform/tasks/worker_pool.h"

#include <memory>

namespace zemra {

namespace detail {
struct StrandState;
}

class WorkerStrand {
public:
    WorkerStrand();
    void Post(std::function<void()> work, WorkerPool::Done done = {});

private:
    std::shared_ptr<detail::StrandState> _state;
};

} // namespace zemra
