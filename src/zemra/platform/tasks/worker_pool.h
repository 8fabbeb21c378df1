// WorkerPool: the one pool of worker threads (hashing files and downloaded chunks, the sign-in
// fetch). Work runs off the main thread and must touch nothing the main thread owns; its `done`
// callback runs on the main thread, on a later frame than the one that queued the work, from the
// engine's completion phase (DeliverCompleted), in the order the jobs finished. Callers that need
// list order keep one handle per job and consume them in that order. Run may be called from any
// thread; everything else is main thread only. ResetForTests lets queued and running work finish,
// then drops undelivered completions.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>

namespace zemra {

class WorkerPool {
public:
    // `done` gets the exception `work` threw, or null.
    using Done = std::function<void(std::exception_ptr)>;

    static void Run(std::function<void()> work, Done done = {});
    // Runs the completions of jobs queued before this call began, in the order they finished. A
    // completion that throws propagates; the ones after it wait for the next call.
    static void DeliverCompleted();
    // Blocks until a completion is ready to deliver or `timeoutMs` passed; true when one is ready.
    // For hosts that step frames as fast as possible and for tests.
    static bool WaitForCompletion(int timeoutMs);
    // Whether a completion waits for delivery; any thread.
    static bool HasCompletion();
    // Runs on the worker after each job's completion is queued, outside the pool's lock, so an
    // idle wait of the host can wake for it (the web layer installs one when it loads). Any
    // thread; null removes it.
    using Signal = void (*)();
    static void SetCompletionSignal(Signal signal);
    // Blocks until no work is queued or running (completions may still wait for delivery).
    static void WaitIdle();
    // Jobs queued and not yet delivered (main thread's view).
    static size_t InFlight();

    // Default: the hardware's thread count, at most 8 and at least 2. Takes effect once the pool
    // is idle; threads start on first use.
    static void SetThreadCount(int count);
    static int ThreadCount();
};

namespace detail {
// Run, plus `after` on the worker once the job's completion is queued (strands start their next
// piece there, so completions keep the pieces' order). Such a job starts before plain jobs queued
// earlier.
void RunOnPoolThen(std::function<void()> work, WorkerPool::Done done, std::function<void()> after);
} // namespace detail

} // namespace zemra
