// Event dispatch (EventManager, EventContainer) against the same work done by hand (find the
// handlers of the event's key in an unordered_map, then call each; a plain loop over a vector of
// std::function is the reference line), and pool take/recycle of 64-byte objects against new/delete
// (make_shared, the same shared handle without a pool, is the registry's reference line). The "allocs"
// counters count global operator new calls per operation in the measured loop (after warm-up).
#include "zemra/runtime/event_container.h"
#include "zemra/runtime/event_manager.h"
#include "zemra/runtime/object_pool.h"
#include "zemra/runtime/pool_base.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#if defined(__GNUC__) && !defined(__clang__)
// The counting operator new below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {

// The benchmarks run on one thread; a plain counter keeps the cost of new/delete near the default.
int64_t allocations = 0;

} // namespace

// Replaces the global operator new for the whole program, so allocations inside the library and
// the standard containers count too. The default array form forwards here and is counted as well.
void *operator new(std::size_t size) {
    ++allocations;
    // malloc(0) may return null, which operator new must not do, so an empty request asks for one
    // byte.
    if (void *p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to hand it to
// free.
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace zemra {
namespace {

// Divides by iterations, not by items: a pass that news 64 objects reports 64. The caller reads
// the counter after its setup and right before the loop, so warm-up allocations stay out of the
// figure.
void ReportAllocations(benchmark::State &state, int64_t before) {
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocations - before) / static_cast<double>(state.iterations()));
}

constexpr int EventType = 7;

// Has no state of its own; its address is what a handler is registered under.
struct Receiver : IEventReceiver {};

// Arguments that give themselves back to their pool after each dispatch.
class PooledIntArgs : public IntEventArgs {
public:
    class Pool : public PoolBase<PooledIntArgs> {
    public:
        // The factory is put in place at construction, before anyone can call Allocate.
        Pool() { Factory = std::make_unique<DefaultObjectFactory<PooledIntArgs>>(); }
    };
    // One pool for the process, shared by the three pooled-args benchmarks. Objects left in it by
    // one run are there for the next.
    static Pool &Shared() {
        static Pool pool;
        return pool;
    }
    // The cast yields a shared_ptr with the same ownership as the existing ones. The object must
    // already be held by a shared_ptr, or shared_from_this throws, so these args come from the
    // pool and not from the stack.
    void TryRecycle() override { Shared().Recycle(std::static_pointer_cast<PooledIntArgs>(shared_from_this())); }
};

// The handlers keep a reference to the caller's sum, which must outlive them. They cast without a
// check, so only IntEventArgs may be passed in.
std::vector<std::function<void(const EventArgs &)>> BaselineHandlers(int count, int64_t &sum) {
    std::vector<std::function<void(const EventArgs &)>> handlers;
    for (int i = 0; i < count; ++i)
        handlers.emplace_back(
            [&sum](const EventArgs &args) { sum += static_cast<const IntEventArgs &>(args).Value(); });
    return handlers;
}

using KeyedHandlers = std::unordered_map<int, std::vector<std::function<void(const EventArgs &)>>>;

// The keyed-lookup baseline's table: the event's handlers beside a few other keys.
KeyedHandlers KeyedBaselineHandlers(int count, int64_t &sum) {
    KeyedHandlers table;
    // Indexing alone creates a key with an empty list. Keys 0 to 15 include EventType (7), so the
    // next line fills an existing entry and the table keeps 16 keys.
    for (int key = 0; key < 16; ++key) table[key];
    table[EventType] = BaselineHandlers(count, sum);
    return table;
}

// Looks the key up anew on each call; that lookup is the whole difference between the baseline and
// the reference line. An unknown key does nothing.
void CallKeyed(const KeyedHandlers &table, const EventArgs &args) {
    auto found = table.find(EventType);
    if (found == table.end()) return;
    for (const auto &handler : found->second) handler(args);
}

void CallAll(const std::vector<std::function<void(const EventArgs &)>> &handlers, const EventArgs &args) {
    for (const auto &handler : handlers) handler(args);
}

// Registers one handler per receiver under the receiver's address, so the vector must not be
// resized afterwards. With a value of 1, a dispatch raises sum by the number of receivers.
void AddReceivers(EventManager &manager, std::vector<Receiver> &receivers, int64_t &sum) {
    for (auto &receiver : receivers)
        manager.Add(&receiver, EventType,
                    EventAction([&sum](EventArgs *args) { sum += static_cast<IntEventArgs *>(args)->Value(); }));
}

// Each iteration sends the same arguments through `send` (once before measuring, to warm up).
template <typename Send> void SendFixed(benchmark::State &state, const int64_t &sum, Send send) {
    IntEventArgs args(1);
    send(args);
    int64_t before = allocations;
    for (auto _ : state) {
        send(args);
        benchmark::DoNotOptimize(sum);
    }
    ReportAllocations(state, before);
}

// Each iteration takes the arguments from their pool and sends them through `send`, which sees to
// their return (the managers offer them back; the hand-written loops recycle them).
template <typename Send> void SendPooled(benchmark::State &state, const int64_t &sum, Send send) {
    auto &pool = PooledIntArgs::Shared();
    pool.Recycle(pool.Allocate());
    int64_t before = allocations;
    for (auto _ : state) {
        auto args = pool.Allocate();
        args->SetValue(1);
        send(args);
        benchmark::DoNotOptimize(sum);
    }
    ReportAllocations(state, before);
}

void BM_EventDispatch(benchmark::State &state) {
    int64_t sum = 0;
    EventManager manager;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    AddReceivers(manager, receivers, sum);
    SendFixed(state, sum, [&](IntEventArgs &args) { manager.Send(EventType, &args); });
}

void BM_EventDispatch_Baseline(benchmark::State &state) {
    int64_t sum = 0;
    auto table = KeyedBaselineHandlers(static_cast<int>(state.range(0)), sum);
    SendFixed(state, sum, [&](IntEventArgs &args) { CallKeyed(table, args); });
}

void BM_EventDispatch_Reference(benchmark::State &state) {
    int64_t sum = 0;
    auto handlers = BaselineHandlers(static_cast<int>(state.range(0)), sum);
    SendFixed(state, sum, [&](IntEventArgs &args) { CallAll(handlers, args); });
}

void BM_EventDispatchPooledArgs(benchmark::State &state) {
    int64_t sum = 0;
    EventManager manager;
    std::vector<Receiver> receivers(static_cast<size_t>(state.range(0)));
    AddReceivers(manager, receivers, sum);
    SendPooled(state, sum, [&](std::shared_ptr<PooledIntArgs> &args) { manager.Send(EventType, args.get()); });
}

void BM_EventDispatchPooledArgs_Baseline(benchmark::State &state) {
    int64_t sum = 0;
    auto table = KeyedBaselineHandlers(static_cast<int>(state.range(0)), sum);
    auto &pool = PooledIntArgs::Shared();
    SendPooled(state, sum, [&](std::shared_ptr<PooledIntArgs> &args) {
        CallKeyed(table, *args);
        pool.Recycle(std::move(args));
    });
}

void BM_EventDispatchPooledArgs_Reference(benchmark::State &state) {
    int64_t sum = 0;
    auto handlers = BaselineHandlers(static_cast<int>(state.range(0)), sum);
    auto &pool = PooledIntArgs::Shared();
    SendPooled(state, sum, [&](std::shared_ptr<PooledIntArgs> &args) {
        CallAll(handlers, *args);
        pool.Recycle(std::move(args));
    });
}

void BM_EventContainerSend(benchmark::State &state) {
    int64_t sum = 0;
    EventContainer<IntEventArgs> container;
    for (int i = 0; i < state.range(0); ++i)
        container.AddListener(EventType, [&sum](IntEventArgs *args) { sum += args->Value(); });
    SendFixed(state, sum, [&](IntEventArgs &args) { container.SendEvent(EventType, &args); });
}

// The container's hand-written equivalents are the same keyed table and plain loop, rerun under
// names that match its own benchmark.
void BM_EventContainerSend_Baseline(benchmark::State &state) { BM_EventDispatch_Baseline(state); }
void BM_EventContainerSend_Reference(benchmark::State &state) { BM_EventDispatch_Reference(state); }

// The argument is the number of handlers called per dispatch.
BENCHMARK(BM_EventDispatch)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventDispatch_Baseline)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventDispatch_Reference)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventDispatchPooledArgs)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventDispatchPooledArgs_Baseline)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventDispatchPooledArgs_Reference)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventContainerSend)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventContainerSend_Baseline)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(BM_EventContainerSend_Reference)->Arg(1)->Arg(10)->Arg(100);

// 64 bytes with the pool's bookkeeping (vtable pointer and recycled flag) included.
class Block64 final : public IPoolable {
public:
    bool Recycled() const override { return _recycled; }
    void SetRecycled(bool recycled) override { _recycled = recycled; }
    // Both hooks are empty, so the benchmark measures the pool's own work and no resetting of the
    // object.
    void Recycle() override {}
    void Reuse() override {}

    // With 8-byte pointers and a 1-byte bool this is 64 - 8 - 1 = 55 bytes: the vtable pointer
    // fills bytes 0 to 7, the payload 8 to 62 and the flag byte 63, with no padding.
    char payload[64 - sizeof(void *) - sizeof(bool)] = {};

private:
    bool _recycled = false;
};
// Stops the build if the base class gains a field or the layout gains padding, since the
// comparison is meant for 64-byte objects.
static_assert(sizeof(Block64) == 64);

class Block64Pool : public PoolBase<Block64> {
public:
    Block64Pool() { Factory = std::make_unique<DefaultObjectFactory<Block64>>(); }
};

struct Pooled64 final : ObjectBase {
    // Takes whatever ObjectBase leaves of the 64 bytes. The subtraction is unsigned, so a base
    // larger than 64 would ask for a huge array and fail to compile.
    char payload[64 - sizeof(ObjectBase)] = {};
};
static_assert(sizeof(Pooled64) == 64);

// Takes `batch` objects, then recycles them all.
template <typename Take, typename Give> void TakeAndRecycle(benchmark::State &state, Take take, Give give) {
    const auto batch = static_cast<size_t>(state.range(0));
    using Held = decltype(take());
    std::vector<Held> held;
    // Reserved before the counter is read, and clear keeps the capacity, so the push_backs in the
    // loop do not add allocations of their own.
    held.reserve(batch);
    int64_t before = allocations;
    for (auto _ : state) {
        for (size_t i = 0; i < batch; ++i) held.push_back(take());
        benchmark::DoNotOptimize(held.data());
        // Together with the line above, makes the compiler treat the objects as visible in memory,
        // so it cannot drop a take and its matching give.
        benchmark::ClobberMemory();
        // Moving hands a shared_ptr's ownership to give and leaves null behind; for raw pointers
        // it is a plain copy, and clear then discards the dangling values without touching them.
        for (auto &object : held) give(std::move(object));
        held.clear();
    }
    ReportAllocations(state, before);
    // An item is one take with its give, so the rate is per object while "allocs" is per pass over
    // the batch.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PoolTakeRecycle(benchmark::State &state) {
    Block64Pool pool;
    // Stocks the pool with as many objects as one pass holds at once.
    for (int i = 0; i < state.range(0); ++i) pool.Recycle(std::make_shared<Block64>());
    TakeAndRecycle(
        state, [&] { return pool.Allocate(); }, [&](std::shared_ptr<Block64> b) { pool.Recycle(std::move(b)); });
}

void BM_PoolTakeRecycle_Baseline(benchmark::State &state) {
    // Every take constructs a block and zeroes its payload, work that reusing a pooled object can
    // avoid.
    TakeAndRecycle(
        state, [] { return new Block64(); }, [](Block64 *b) { delete b; });
}

void BM_ObjectPoolGetRecycle(benchmark::State &state) {
    ObjectPool pool;
    // Ties the type to id 1, the id that the measured Get(1) asks for.
    pool.Register<Pooled64>(1);
    std::vector<std::shared_ptr<Pooled64>> warm;
    // Holds all the objects before giving any back. Recycling inside this loop would let the next
    // Get return the same object, leaving the pool with fewer than a pass needs.
    for (int i = 0; i < state.range(0); ++i) warm.push_back(pool.Get<Pooled64>());
    for (auto &object : warm) pool.Recycle(std::move(object));
    TakeAndRecycle(
        state, [&] { return pool.Get(1); }, [&](std::shared_ptr<ObjectBase> o) { pool.Recycle(std::move(o)); });
}

void BM_ObjectPoolGetRecycle_Baseline(benchmark::State &state) {
    // Deletes through the exact type, so no cast or base-class destructor call is involved,
    // whereas the pool variant handles its objects as ObjectBase.
    TakeAndRecycle(
        state, [] { return new Pooled64(); }, [](Pooled64 *o) { delete o; });
}

// Without a pool but under the same shared handle the pool hands out: one allocation per object.
void BM_ObjectPoolGetRecycle_Reference(benchmark::State &state) {
    TakeAndRecycle(
        state, [] { return std::make_shared<Pooled64>(); }, [](std::shared_ptr<Pooled64> o) { o.reset(); });
}

BENCHMARK(BM_PoolTakeRecycle)->Arg(1)->Arg(64);
BENCHMARK(BM_PoolTakeRecycle_Baseline)->Arg(1)->Arg(64);
BENCHMARK(BM_ObjectPoolGetRecycle)->Arg(1)->Arg(64);
BENCHMARK(BM_ObjectPoolGetRecycle_Baseline)->Arg(1)->Arg(64);
BENCHMARK(BM_ObjectPoolGetRecycle_Reference)->Arg(1)->Arg(64);

} // namespace
} // namespace zemra
