// The sample game's frame with its main window open: the module host's timer (income, red-dot
// refresh), the game module (the booster, the world's update pass over the workers' components,
// the asset manager) and the toolkit, one Engine::Step per iteration. BM_SampleGameFrame runs it
// with 10k workers (entities with two components each); the baseline is the same scene without
// them, the fixed cost of a frame. "median_ms" and "longest_ms" are over every measured frame.
#include "game_module.h"

#include "support/sample_game_content.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/ui/base/window_manager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace sample_game {
namespace {

using namespace zemra;

// The game launched once for the whole run, its window open.
IdleGame &Game() {
    static test::SampleGameContent *content = [] {
        RegisterTypes();
        Screen::SetSize(1625, 750);
        auto *c = new test::SampleGameContent();
        Application::SetPersistentDataPath((c->dir / "persistent").string());
        if (!c->Initialize()) throw std::runtime_error("the sample content did not initialize");
        OperationHandle launch = CatalogSystem::LoadScene("Launch");
        if (!test::CatalogContent::RunUntil([&] { return WindowManager::GetWindow("MainWnd") != nullptr; }))
            throw std::runtime_error("the sample game did not show its window");
        LogConsole::SetStderr(false); // the game's log line each second would bury the figures
        return c;
    }();
    (void)content;
    return *Engine::FindBehaviour<IdleGameModule>()->Game();
}

void Frames(benchmark::State &state, size_t workers) {
    IdleGame &game = Game();
    // Workers are only ever hired, so the baseline (registered first) runs before the 10k.
    if (game.Workers() > workers) {
        state.SkipWithError("the game already has more workers than this benchmark wants");
        return;
    }
    while (game.Workers() < workers) game.HireWorker(1);
    std::vector<double> ms;
    ms.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Engine::Step(1.0f / 30);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["longest_ms"] = ms.back();
    state.counters["entities"] = double(game.Workers());
}

void BM_SampleGameFrame_Baseline(benchmark::State &state) { Frames(state, 0); }
BENCHMARK(BM_SampleGameFrame_Baseline)->Unit(benchmark::kMicrosecond);

void BM_SampleGameFrame(benchmark::State &state) { Frames(state, 10000); }
BENCHMARK(BM_SampleGameFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace sample_game
