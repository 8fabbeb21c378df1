/*
 * Runs a strand's pieces one after another on the shared pool. Post queues a piece under the mutex
 * and starts it only when none is in flight; otherwise Finished, called on the worker once a
 * piece's completion is queued, starts the next.
 */
#include "zemra/platform/tasks/worker_strand.h"

#include "zemra/core/zemra_exception.h"

#include <deque>
#include <mutex>
#include <utility>

namespace zemra {
namespace detail {

struct StrandState : std::enable_shared_from_this<StrandState> {
    struct Piece {
        std::function<void()> work;
        WorkerPool::Done done;
    };

    std::mutex mutex;
    std::deque<Piece> waiting;
    bool running = false; // a piece is queued in the pool or running

    // Called with `mutex` held and `waiting` not empty.
    void Start(std::unique_lock<std::mutex> &lock) {
        // Leaves `lock` released, so callers touch nothing afterwards. Setting `running` before
        // the unlock makes a concurrent Post queue behind this piece, and `self` keeps the state
        // alive until Finished has run.
        Piece piece = std::move(waiting.front());
        waiting.pop_front();
        running = true;
        lock.unlock();
        RunOnPoolThen(std::move(piece.work), std::move(piece.done), [self = shared_from_this()] { self->Finished(); });
    }

    void Finished() {
        std::unique_lock lock(mutex);
        running = false;
        if (!waiting.empty()) Start(lock);
    }
};

} // namespace detail

WorkerStrand::WorkerStrand() : _state(std::make_shared<detail::StrandState>()) {}

void WorkerStrand::Post(std::function<void()> work, WorkerPool::Done done) {
    if (!work) throw ZemraException("WorkerStrand::Post needs work to run");
    std::unique_lock lock(_state->mutex);
    _state->waiting.push_back({std::move(work), std::move(done)});
    if (!_state->running) _state->Start(lock);
}

} // namespace zemra
