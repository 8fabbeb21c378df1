// The scheduler running 10k ActionRequests of one class, 16 at a time (one pass per frame). The
// baseline is the same run with autoslicing off, which skips every read of the budget clock, so
// the ratio is the budget's cost; the reference line is a hand-written FIFO of callbacks run 16
// per frame. Items are requests; "allocs" counts operator new calls per request after a warm-up.
#include "allocation_counter.h"

#include "zemra/core/action_request.h"
#include "zemra/core/scheduler.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zemra {
namespace {

constexpr int Requests = 10000;
constexpr uint8_t Limit = 16;

void RunActionRequests(benchmark::State &state, bool autoslicing) {
    Scheduler::SetAutoslicing(autoslicing);
    Scheduler::SetMaxRequests(Limit);
    int64_t runs = 0, frames = 0, before = 0;
    bool warm = false;
    for (auto _ : state) {
        for (int i = 0; i < Requests; ++i) ActionRequest::CallAsync([&runs] { ++runs; });
        do {
            Scheduler::UpdateQueues();
            ++frames;
        } while (Scheduler::Working());
        if (!warm) {
            warm = true;
            before = bench::allocations.load();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                  static_cast<double>(state.iterations() * Requests));
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * Requests);
    Scheduler::SetAutoslicing(true);
}

void BM_SchedulerActionRequests(benchmark::State &state) { RunActionRequests(state, true); }
BENCHMARK(BM_SchedulerActionRequests)->Unit(benchmark::kMicrosecond);

// The same run with the budget off: what the budget checks cost is the ratio to this.
void BM_SchedulerActionRequests_Baseline(benchmark::State &state) { RunActionRequests(state, false); }
BENCHMARK(BM_SchedulerActionRequests_Baseline)->Unit(benchmark::kMicrosecond);

// What the scheduler does at the least: a FIFO of shared jobs, 16 started and finished per frame,
// each with a completion flag and a pooled object.
void BM_SchedulerActionRequests_Reference(benchmark::State &state) {
    struct Job {
        std::function<void()> action;
        bool done = false;
    };
    std::vector<std::shared_ptr<Job>> idle;
    std::deque<std::shared_ptr<Job>> queue;
    std::vector<std::shared_ptr<Job>> running;
    int64_t runs = 0;
    for (auto _ : state) {
        for (int i = 0; i < Requests; ++i) {
            std::shared_ptr<Job> job;
            if (idle.empty()) {
                job = std::make_shared<Job>();
            } else {
                job = std::move(idle.back());
                idle.pop_back();
            }
            job->done = false;
            job->action = [&runs] { ++runs; };
            queue.push_back(std::move(job));
        }
        while (!queue.empty()) {
            while (!queue.empty() && running.size() < Limit) {
                running.push_back(std::move(queue.front()));
                queue.pop_front();
                running.back()->action();
                running.back()->done = true;
            }
            for (auto &job : running) {
                job->action = nullptr;
                idle.push_back(std::move(job));
            }
            running.clear();
        }
    }
    benchmark::DoNotOptimize(runs);
    state.SetItemsProcessed(state.iterations() * Requests);
}
BENCHMARK(BM_SchedulerActionRequests_Reference)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zemra
