// The window manager's constant-time operations with 10 and with 1,000 windows open in one group:
// each BM_X runs with 1,000 windows and its BM_X_Baseline with 10, so the ratio table shows how
// much a stack a hundred times deeper costs (the goal is at most 1.5). Closing the top window
// recomputes the stack below it by design: BM_CloseTopWindow reports the time per window in the
// stack ("per_window"). The "allocs" counters count operator new calls per operation.
#include "allocation_counter.h"
#include "support/ui_fakes.h"
#include "zemra/base/reset_registry.h"
#include "zemra/ui/base/window_group.h"
#include "zemra/ui/base/window_manager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace zemra::test {
namespace {

// A manager with `open` Normal windows showing in the "Normal" group, all loaded, journal off.
class OpenWindows {
public:
    explicit OpenWindows(int open) {
        Journal::SetEnabled(false);
        for (int i = 0; i < open; ++i) {
            auto name = "W" + std::to_string(i);
            bed.Register(name);
            bed.pool->setup[name] = [](FakeWindow &window) { window.SetType(WindowType::Normal); };
            WindowManager::ShowWindow(name);
        }
        bed.Register("Extra");
        bed.pool->setup["Extra"] = [](FakeWindow &window) {
            window.SetType(WindowType::Normal);
            window.SetDestroyOnClose(false);
        };
        top = "W" + std::to_string(open - 1);
        middle = "W" + std::to_string(open / 2);
        group = std::static_pointer_cast<WindowGroup>(WindowManager::GetWindowGroup("Normal"));
    }
    ~OpenWindows() {
        ResetForTests();
        Journal::SetEnabled(true);
    }

    UITestBed bed;
    std::string top, middle;
    std::shared_ptr<WindowGroup> group;
};

void ReportAllocations(benchmark::State &state, int64_t before) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations - before) /
                                                  static_cast<double>(state.iterations()));
}

// Showing the window that is already showing on top: the group's checks and its Show() only.
void ShowTopWindow(benchmark::State &state, int open) {
    OpenWindows windows(open);
    auto before = bench::allocations.load();
    for (auto _ : state) WindowManager::ShowWindow(windows.top);
    ReportAllocations(state, before);
}
void BM_ShowTopWindow(benchmark::State &state) { ShowTopWindow(state, 1000); }
void BM_ShowTopWindow_Baseline(benchmark::State &state) { ShowTopWindow(state, 10); }
BENCHMARK(BM_ShowTopWindow);
BENCHMARK(BM_ShowTopWindow_Baseline);

// Membership and the group's lookups: the window by name, whether it is in a stack and showing,
// the top window, whether the group shows anything.
void Lookups(benchmark::State &state, int open) {
    OpenWindows windows(open);
    const auto &group = *windows.group;
    for (auto _ : state) {
        auto window = group.GetWindow(windows.middle);
        benchmark::DoNotOptimize(WindowStack::Contains(*window));
        benchmark::DoNotOptimize(group.GetShowingWnd().count(window));
        benchmark::DoNotOptimize(group.GetTopWindow());
        benchmark::DoNotOptimize(group.HasWindowShown());
    }
}
void BM_WindowLookups(benchmark::State &state) { Lookups(state, 1000); }
void BM_WindowLookups_Baseline(benchmark::State &state) { Lookups(state, 10); }
BENCHMARK(BM_WindowLookups);
BENCHMARK(BM_WindowLookups_Baseline);

// Showing a recycled window on top of the open ones and closing it again: the show is constant
// time, the close walks the stack below it once (every window showing, the first one revealed).
void BM_CloseTopWindow(benchmark::State &state) {
    auto open = static_cast<int>(state.range(0));
    OpenWindows windows(open);
    WindowManager::ShowWindow("Extra");
    WindowManager::CloseWindow("Extra");
    auto before = bench::allocations.load();
    for (auto _ : state) {
        WindowManager::ShowWindow("Extra");
        WindowManager::CloseWindow("Extra");
    }
    ReportAllocations(state, before);
    state.counters["per_window"] =
        benchmark::Counter(open, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CloseTopWindow)->Arg(10)->Arg(100)->Arg(1000);

} // namespace
} // namespace zemra::test
