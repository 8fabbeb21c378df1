// Benchmarks of the engine layer, each beside a hand-written baseline in the same binary.
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/engine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace zemra {
namespace {

// Kept out of line so that the baseline's loop really calls it (the compiler would otherwise see
// through the one known type and drop the calls).
class EmptyUpdate : public Behaviour {
public:
    [[gnu::noinline]] void Update() override { benchmark::ClobberMemory(); }
};

// One frame over N live behaviours whose only callback is an empty Update.
void BM_EngineFrame(benchmark::State &state) {
    ResetForTests();
    const auto n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) SceneObject::Create("B")->AddBehaviour<EmptyUpdate>();
    Engine::Step(1.0f / 60); // first frames done
    for (auto _ : state) Engine::Step(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    ResetForTests();
}
BENCHMARK(BM_EngineFrame)->Arg(10000);

// The same virtual method called on the same behaviours through a std::vector of pointers.
void BM_EngineFrame_Baseline(benchmark::State &state) {
    ResetForTests();
    const auto n = static_cast<int>(state.range(0));
    std::vector<Behaviour *> items;
    for (int i = 0; i < n; ++i) items.push_back(SceneObject::Create("B")->AddBehaviour<EmptyUpdate>());
    for (auto _ : state) {
        for (Behaviour *b : items) b->Update();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    ResetForTests();
}
BENCHMARK(BM_EngineFrame_Baseline)->Arg(10000);

} // namespace
} // namespace zemra
