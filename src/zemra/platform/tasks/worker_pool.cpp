/*
 * Runs work on background threads and hands each outcome back on whichever thread calls
 * DeliverCompleted. A job passes from the queue to a worker, then to the finished list, and last
 * to its completion callback, which receives the error the work threw, or null. Threads start with
 * the first queued job and start again after a stop, so changing their number only has to join the
 * old ones. Two counts track progress: one drops when a worker is through with a job, the other
 * when the job is delivered.
 */
#include "zemra/platform/tasks/worker_pool.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zemra {
namespace {

// Held by one unique_ptr that moves from queue to worker to finished list, so a single thread
// touches the fields at a time and they need no lock of their own.
struct Job {
    std::function<void()> work;
    WorkerPool::Done done;
    std::function<void()> after;
    uint64_t epoch = 0; // delivery round during which the job was queued
    std::exception_ptr error;
};

int DefaultThreadCount() {
    unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 2,
    // while 16 becomes 8.
    return static_cast<int>(std::clamp(hardware, 2u, 8u));
}

class Pool {
public:
    ~Pool() { StopThreads(); }

    void Run(std::function<void()> work, WorkerPool::Done done, std::function<void()> after = {}) {
        // Thrown before anything is counted or queued, so a refused call leaves WaitIdle and
        // InFlight unaffected.
        if (!work) throw ZemraException("WorkerPool::Run needs work to run");
        auto job = std::make_unique<Job>();
        job->work = std::move(work);
        job->done = std::move(done);
        job->after = std::move(after);
        job->epoch = _epoch.load(std::memory_order_relaxed);
        {
            std::lock_guard lock(_mutex);
            // New workers block on _mutex until this call releases it, by which time the job is
            // queued.
            if (_threads.empty()) StartThreads();
            // A strand's piece (the only jobs with `after`) goes ahead of plain jobs: the main thread
            // may block on it (a file body's last piece at delivery), while plain jobs are consumed
            // when they are done. One piece per strand is queued at a time, so strands keep order.
            if (job->after)
                _queue.push_front(std::move(job));
            else
                _queue.push_back(std::move(job));
            ++_unfinished;
            ++_inFlight;
        }
        _workCv.notify_one();
    }

    void DeliverCompleted() {
        // With _epoch at 4, this round is 5: finished jobs stamped 4 are delivered, while one
        // stamped 5, queued by a worker since the increment, stays for round 6.
        uint64_t round = _epoch.fetch_add(1, std::memory_order_relaxed) + 1;
        std::vector<std::unique_ptr<Job>> ready;
        {
            std::lock_guard lock(_mutex);
            // Jobs to keep go to the front, the rest to the back; the stable partition preserves
            // finishing order in both groups.
            auto keep = std::stable_partition(_finished.begin(), _finished.end(),
                                              [round](const std::unique_ptr<Job> &j) { return j->epoch >= round; });
            std::move(keep, _finished.end(), std::back_inserter(ready));
            _finished.erase(keep, _finished.end());
        }
        size_t next = 0;
        struct PutBack { // a throwing completion leaves the rest for the next round
            Pool &pool;
            std::vector<std::unique_ptr<Job>> &ready;
            size_t &next;
            ~PutBack() {
                if (next >= ready.size()) return;
                std::lock_guard lock(pool._mutex);
                pool._finished.insert(pool._finished.begin(), std::make_move_iterator(ready.begin() + next),
                                      std::make_move_iterator(ready.end()));
            }
        } putBack{*this, ready, next};
        while (next < ready.size()) {
            // Advancing next before the callback means a throwing job is not delivered again: if
            // the second of three throws, next is 2 and only the third is put back.
            std::unique_ptr<Job> job = std::move(ready[next++]);
            --_inFlight;
            if (job->done) job->done(job->error);
        }
    }

    bool WaitForCompletion(int timeoutMs) {
        std::unique_lock lock(_mutex);
        return _doneCv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !_finished.empty(); });
    }

    bool HasCompletion() {
        std::lock_guard lock(_mutex);
        return !_finished.empty();
    }

    void SetSignal(WorkerPool::Signal signal) { _signal.store(signal, std::memory_order_release); }

    // Waits for workers, not for delivery: completions may still be pending afterwards. A job must
    // not call it, since its own entry in _unfinished would keep the count above zero.
    void WaitIdle() {
        std::unique_lock lock(_mutex);
        _idleCv.wait(lock, [&] { return _unfinished == 0; });
    }

    size_t InFlight() const { return _inFlight.load(std::memory_order_relaxed); }

    void SetThreadCount(int count) {
        if (count < 1) throw ZemraException("WorkerPool needs at least one thread");
        WaitIdle();
        StopThreads();
        _threadCount = count;
    }
    int ThreadCount() const { return _threadCount; }

    // Finished jobs are dropped without running their callbacks, hence _inFlight is zeroed by
    // hand. The epoch and the signal are kept.
    void Reset() {
        WaitIdle();
        StopThreads();
        std::lock_guard lock(_mutex);
        _finished.clear();
        _inFlight = 0;
        _threadCount = DefaultThreadCount();
    }

private:
    void StartThreads() {
        _stopping = false;
        for (int i = 0; i < _threadCount; ++i) _threads.emplace_back([this] { Work(); });
    }

    void StopThreads() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _workCv.notify_all();
        // Joining happens with _mutex released, because workers need it to drain the queue and
        // leave.
        for (std::thread &t : _threads) t.join();
        _threads.clear();
    }

    void Work() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _workCv.wait(lock, [&] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) return; // stopping, and everything queued has run
            std::unique_ptr<Job> job = std::move(_queue.front());
            _queue.pop_front();
            lock.unlock();
            try {
                job->work();
            } catch (...) {
                job->error = std::current_exception();
            }
            job->work = nullptr; // release what the work captured on the worker
            // Taken out first because, once the job is in _finished and the lock is released,
            // another thread may deliver and destroy it.
            std::function<void()> after = std::move(job->after);
            lock.lock();
            _finished.push_back(std::move(job));
            _doneCv.notify_all();
            if (WorkerPool::Signal signal = _signal.load(std::memory_order_acquire)) {
                // The signal runs on this worker without the lock, so it may call back into the
                // pool, for example HasCompletion.
                lock.unlock();
                signal();
                lock.lock();
            }
            if (after) { // still counted as unfinished, so WaitIdle sees what it queues
                lock.unlock();
                after();
                lock.lock();
            }
            // A follow-up queued by after raises the count from 1 to 2 before this lowers it to 1,
            // so idle waiters are not woken between pieces.
            if (--_unfinished == 0) _idleCv.notify_all();
        }
    }

    std::mutex _mutex;
    std::condition_variable _workCv, _doneCv, _idleCv;
    std::deque<std::unique_ptr<Job>> _queue;
    std::vector<std::unique_ptr<Job>> _finished;
    std::vector<std::thread> _threads;
    size_t _unfinished = 0; // queued or running
    bool _stopping = false;
    std::atomic<uint64_t> _epoch{0};
    std::atomic<size_t> _inFlight{0}; // Run may be called from a worker (strands)
    std::atomic<WorkerPool::Signal> _signal{nullptr};
    int _threadCount = DefaultThreadCount();
};

Pool &ThePool() {
    static Pool pool;
    static const bool registered = ResetRegistry::Register("WorkerPool", [] { pool.Reset(); });
    (void)registered;
    return pool;
}

} // namespace

void WorkerPool::Run(std::function<void()> work, Done done) { ThePool().Run(std::move(work), std::move(done)); }
void detail::RunOnPoolThen(std::function<void()> work, WorkerPool::Done done, std::function<void()> after) {
    ThePool().Run(std::move(work), std::move(done), std::move(after));
}
void WorkerPool::DeliverCompleted() { ThePool().DeliverCompleted(); }
bool WorkerPool::WaitForCompletion(int timeoutMs) { return ThePool().WaitForCompletion(timeoutMs); }
bool WorkerPool::HasCompletion() { return ThePool().HasCompletion(); }
void WorkerPool::SetCompletionSignal(Signal signal) { ThePool().SetSignal(signal); }
void WorkerPool::WaitIdle() { ThePool().WaitIdle(); }
size_t WorkerPool::InFlight() { return ThePool().InFlight(); }
void WorkerPool::SetThreadCount(int count) { ThePool().SetThreadCount(count); }
int WorkerPool::ThreadCount() { return ThePool().ThreadCount(); }

} // namespace zemra
