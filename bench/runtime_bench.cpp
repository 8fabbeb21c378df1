// Heap and timer against the standard library's heap algorithms and a priority queue of
// (deadline, id, callback) with lazy cancellation. The "allocs" counters count global operator new
// calls per item in the measured loop (steady state: the containers were warmed first).
#include "allocation_counter.h"

#include "zemra/runtime/heap.h"
#include "zemra/runtime/timer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <queue>
#include <random>
#include <vector>

namespace zemra {
namespace {

constexpr int Items = 100000;

// LessThan casts without a check, so a heap may hold nothing but Items. The smallest key comes out
// first.
struct Item final : HeapNode {
    bool LessThan(const HeapNode &other) const override { return key < static_cast<const Item &>(other).key; }
    float key = 0;
};

// A fixed seed yields the same keys on every run, so a benchmark and its baseline that pass the
// same seed work on identical input.
std::vector<float> RandomKeys(int count, float low, float high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> distribution(low, high);
    std::vector<float> keys(static_cast<size_t>(count));
    for (float &key : keys) key = distribution(random);
    return keys;
}

// Call this after the measured loop, when the iteration count is final. For example, 200,000
// allocations over 2 iterations of 100,000 items report as 1 per item.
void ReportAllocations(benchmark::State &state, int64_t before, int64_t perIteration) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                  static_cast<double>(state.iterations() * perIteration));
    state.SetItemsProcessed(state.iterations() * perIteration);
}

// Push 100k nodes, then pop them all.
void BM_HeapPushPop(benchmark::State &state) {
    auto keys = RandomKeys(Items, 0, 1000, 1);
    std::vector<Item> items(keys.size());
    // The heap is given pointers into this vector, so the vector must not be resized from here on.
    for (size_t i = 0; i < keys.size(); ++i) items[i].key = keys[i];
    Heap<Item> heap(Items);
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        // Each iteration drains the heap until Pop returns null, so the same nodes can be pushed
        // again in the next one.
        for (Item &item : items) heap.Push(&item);
        while (Item *top = heap.Pop()) benchmark::DoNotOptimize(top);
    }
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_HeapPushPop);

void BM_HeapPushPop_Baseline(benchmark::State &state) {
    auto keys = RandomKeys(Items, 0, 1000, 1);
    std::vector<Item> items(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) items[i].key = keys[i];
    std::vector<Item *> heap;
    heap.reserve(Items);
    // The standard heap algorithms keep the greatest element in front, so the arguments are
    // swapped to get the smallest key there. With keys 3 and 5, greater(5, 3) is true, 5 ranks
    // below 3, and 3 is popped first.
    auto greater = [](const Item *a, const Item *b) { return b->LessThan(*a); };
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        for (Item &item : items) {
            heap.push_back(&item);
            std::push_heap(heap.begin(), heap.end(), greater);
        }
        while (!heap.empty()) {
            // pop_heap only moves the top to the back of the vector; pop_back is what removes it.
            std::pop_heap(heap.begin(), heap.end(), greater);
            benchmark::DoNotOptimize(heap.back());
            heap.pop_back();
        }
    }
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_HeapPushPop_Baseline);

// The baseline timer: a priority queue of (deadline, id, callback); cancelled ids are flagged and
// skipped when they reach the top.
class QueueTimer {
public:
    // std::priority_queue has no reserve of its own, so a vector with reserved storage is moved
    // into it.
    explicit QueueTimer(size_t capacity) {
        std::vector<Entry> storage;
        storage.reserve(capacity);
        _queue = Queue(Later{}, std::move(storage));
        _cancelled.reserve(capacity);
    }
    // Ids are handed out in sequence and one flag is appended for each, so an id is also the index
    // of its flag. The deadline is absolute, in the time that Update advances.
    uint32_t Start(std::function<void()> callback, float delay) {
        uint32_t id = _nextId++;
        _cancelled.push_back(false);
        _queue.push(Entry{_now + delay, id, std::move(callback)});
        return id;
    }
    // Only sets the flag: the entry and its callback stay queued until the deadline passes. The id
    // must come from a Start since the last Restart, as the index is not checked.
    void Stop(uint32_t id) { _cancelled[id] = true; }
    void Update(float dt) {
        _now += dt;
        while (!_queue.empty() && _queue.top().deadline <= _now) {
            // top() gives a const reference, so the cast is needed to move the callback out
            // instead of copying it. The deadline and id, which are all the ordering reads, are
            // unchanged by the move, so pop still works. Popping before the call lets a callback
            // start new timers.
            Entry entry = std::move(const_cast<Entry &>(_queue.top()));
            _queue.pop();
            if (!_cancelled[entry.id]) entry.callback();
        }
    }
    // Cancelled entries count as well until their deadline has passed.
    bool Empty() const { return _queue.empty(); }
    // Ids restart, as a long-lived timer would recycle its flags.
    void Restart() {
        // The queue must be empty here, or old entries would be checked against the flags of new
        // ids. The clock runs on.
        _nextId = 0;
        _cancelled.clear();
    }

private:
    struct Entry {
        float deadline;
        uint32_t id;
        std::function<void()> callback;
    };
    struct Later {
        bool operator()(const Entry &a, const Entry &b) const {
            // The priority queue puts the entry that compares last on top, hence the reversed
            // comparison. On equal deadlines the lower id wins, so timers fire in the order they
            // were started.
            return a.deadline != b.deadline ? a.deadline > b.deadline : a.id > b.id;
        }
    };
    using Queue = std::priority_queue<Entry, std::vector<Entry>, Later>;
    Queue _queue;
    std::vector<bool> _cancelled;
    uint32_t _nextId = 0;
    float _now = 0;
};

constexpr float FrameDelta = 1.0f / 30;

// Start 100k one-shot timers with random delays up to 10 s, then step 30 fps frames until all fired.
void BM_TimerFire(benchmark::State &state) {
    auto delays = RandomKeys(Items, 0, 10, 2);
    Timer timer(Items);
    int64_t fired = 0;
    int64_t before = 0;
    bool warm = false;
    for (auto _ : state) {
        for (float delay : delays) timer.StartTimer([&fired] { ++fired; }, delay);
        while (timer.TimerCount() > 0) timer.Update(FrameDelta);
        // The first round lets the timer's storage grow; the allocation count starts only after
        // it.
        if (!warm) {
            warm = true;
            before = bench::allocations.load();
        }
    }
    benchmark::DoNotOptimize(fired);
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_TimerFire)->Unit(benchmark::kMillisecond);

void BM_TimerFire_Baseline(benchmark::State &state) {
    auto delays = RandomKeys(Items, 0, 10, 2);
    QueueTimer timer(Items);
    int64_t fired = 0;
    // No warm-up round is needed, since the constructor reserved room for all the entries and
    // flags of one iteration.
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        timer.Restart();
        for (float delay : delays) timer.Start([&fired] { ++fired; }, delay);
        while (!timer.Empty()) timer.Update(FrameDelta);
    }
    benchmark::DoNotOptimize(fired);
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_TimerFire_Baseline)->Unit(benchmark::kMillisecond);

// Add/cancel churn: 100k operations, each starting a timer (1 to 2 s) and cancelling the one
// started 512 operations earlier; a 10 ms frame every 64 operations.
constexpr int ChurnWindow = 512;

void BM_TimerChurn(benchmark::State &state) {
    auto delays = RandomKeys(Items, 1, 2, 3);
    Timer timer(ChurnWindow * 2);
    std::vector<TimerId> live(ChurnWindow);
    int64_t fired = 0;
    int64_t before = 0;
    bool warm = false;
    for (auto _ : state) {
        for (int i = 0; i < Items; ++i) {
            // The slots form a ring: operation 600 uses slot 88, which holds the timer from
            // operation 88. Only 8 frames, or 0.08 s, pass in between, far less than the shortest
            // delay of 1 s, so timers are cancelled before they are due.
            TimerId &slot = live[static_cast<size_t>(i % ChurnWindow)];
            timer.StopTimer(slot);
            slot = timer.StartTimer([&fired] { ++fired; }, delays[static_cast<size_t>(i)]);
            if (i % 64 == 63) timer.Update(0.01f);
        }
        if (!warm) {
            warm = true;
            before = bench::allocations.load();
        }
    }
    benchmark::DoNotOptimize(fired);
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_TimerChurn)->Unit(benchmark::kMillisecond);

void BM_TimerChurn_Baseline(benchmark::State &state) {
    auto delays = RandomKeys(Items, 1, 2, 3);
    std::vector<uint32_t> live(ChurnWindow);
    int64_t fired = 0;
    int64_t before = 0;
    bool warm = false;
    for (auto _ : state) {
        // A new timer for each iteration discards the entries left over from the last one.
        // Cancelled entries stay queued for their full 1 to 2 s, which is 100 to 200 frames or
        // 6,400 to 12,800 operations, so the queue grows far beyond the 512 live timers.
        QueueTimer timer(Items);
        for (int i = 0; i < Items; ++i) {
            uint32_t &slot = live[static_cast<size_t>(i % ChurnWindow)];
            // During the first 512 operations a slot holds zero or an id from the previous
            // iteration's timer, which may have no flag in this one.
            if (i >= ChurnWindow) timer.Stop(slot);
            slot = timer.Start([&fired] { ++fired; }, delays[static_cast<size_t>(i)]);
            if (i % 64 == 63) timer.Update(0.01f);
        }
        if (!warm) {
            warm = true;
            before = bench::allocations.load();
        }
    }
    benchmark::DoNotOptimize(fired);
    ReportAllocations(state, before, Items);
}
BENCHMARK(BM_TimerChurn_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zemra
