// The window manager's constant-time operations with 10 and with 1,000 windows open in one group:
// each BM_X runs with 1,000 windows and its BM_X_Baseline with 10, so the ratio table shows how
// much a stack a hundred times deeper costs (the goal is at most 1.5). Closing the top window
// recomputes the stack below it by design: BM_CloseTopWindow reports the time per window in the
// stack ("per_window"). The "allocs" counters count operator new calls per operation.
// The toolkit windows: BM_CreateBoundWindow makes a window of 200 bound fields from its package and
// binds it from the binding table, its baseline makes the same tree and sets the fields by hand
// (goal at most 2); BM_AdaptOpenWindows adapts 100 open windows on a screen turn (baseline: 10).
#include "allocation_counter.h"
#include "support/ui_fakes.h"
#include "zemra/base/reset_registry.h"
#include "zemra/ui/base/window_group.h"
#include "zemra/ui/base/window_manager.h"
#include "zemra/data/buffer_writer.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_stage.h"
#include "zemra/platform/toolkit/ui_text.h"
#include "zemra/ui/toolkit/ui_adapter.h"
#include "zemra/ui/toolkit/ui_class_helper.h"
#include "zemra/ui/toolkit/ui_container.h"
#include "zemra/ui/toolkit/window_base.h"
#include "zemra/ui/toolkit/window_container.h"
#include "zemra/ui/toolkit/window_factory.h"
#include "zemra/ui/toolkit/window_resource_pool.h"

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


// ---- toolkit windows: a window of 200 bound fields made from its package and bound from the
// binding table, against making the same tree and setting the fields by hand; and adapting open
// windows on a resize.
#define ZB_TEN(X, p) X(p##0) X(p##1) X(p##2) X(p##3) X(p##4) X(p##5) X(p##6) X(p##7) X(p##8) X(p##9)
#define ZB_FIELDS(X)                                                                                                   \
    ZB_TEN(X, f0) ZB_TEN(X, f1) ZB_TEN(X, f2) ZB_TEN(X, f3) ZB_TEN(X, f4) ZB_TEN(X, f5) ZB_TEN(X, f6) ZB_TEN(X, f7)   \
    ZB_TEN(X, f8) ZB_TEN(X, f9) ZB_TEN(X, f10) ZB_TEN(X, f11) ZB_TEN(X, f12) ZB_TEN(X, f13) ZB_TEN(X, f14)            \
    ZB_TEN(X, f15) ZB_TEN(X, f16) ZB_TEN(X, f17) ZB_TEN(X, f18) ZB_TEN(X, f19)

class BoundWnd : public Window {
public:
#define ZB_DECLARE(name) UIText *name = nullptr;
    ZB_FIELDS(ZB_DECLARE)
#undef ZB_DECLARE
};
#define ZB_PROP(name) ZEMRA_UI_PROP(BoundWnd, name);
ZB_FIELDS(ZB_PROP)
#undef ZB_PROP

// Package "Bench": item "Bound" with 20 rows of 10 texts; the table binds text j of row i.
void AddBenchPackage() {
    std::string json = R"({"name":"Bench","items":[{"name":"Bound","kind":"component","children":[)";
    for (int i = 0; i < 20; ++i) {
        json += std::string(i ? "," : "") + R"({"kind":"component","name":"row)" + std::to_string(i) + R"(","children":[)";
        for (int j = 0; j < 10; ++j) json += std::string(j ? "," : "") + R"({"kind":"text","text":"x"})";
        json += "]}";
    }
    json += "]}]}";
    UIPackage::AddPackage(json, "", nullptr);
    BufferWriter writer;
    writer.WriteUInt16(1);
    writer.WriteString("Bound");
    writer.WriteUByte(1);
    writer.WriteUByte(static_cast<uint8_t>(UIPropType::Node));
    writer.WriteUByte(200);
    int n = 0;
#define ZB_ROW(name)                                                                                                   \
    writer.WriteString(#name);                                                                                         \
    writer.WriteUByte(2);                                                                                              \
    writer.WriteUByte(static_cast<uint8_t>(n / 10));                                                                   \
    writer.WriteUByte(static_cast<uint8_t>(n % 10));                                                                   \
    ++n;
    ZB_FIELDS(ZB_ROW)
#undef ZB_ROW
    UIClassHelper::Load(writer.Bytes());
}

void BM_CreateBoundWindow(benchmark::State &state) {
    AddBenchPackage();
    int made = 0;
    for (auto _ : state) {
        auto *window = UIPackage::CreateObject<BoundWnd>("Bench", "Bound");
        window->SetName("Bound");
        UIClassHelper::InitProperties("Bound", window);
        benchmark::DoNotOptimize(window->f199);
        window->Dispose();
        if (++made % 64 == 0) UIStage::Pump(); // frees the disposed trees
    }
    ResetForTests();
}
BENCHMARK(BM_CreateBoundWindow);

void BM_CreateBoundWindow_Baseline(benchmark::State &state) {
    AddBenchPackage();
    int made = 0;
    for (auto _ : state) {
        auto *window = UIPackage::CreateObject<BoundWnd>("Bench", "Bound");
        window->SetName("Bound");
        int n = 0;
#define ZB_SET(name)                                                                                                   \
    window->name = static_cast<UIText *>(static_cast<UIComponent *>(window->GetChildAt(n / 10))->GetChildAt(n % 10));  \
    ++n;
        ZB_FIELDS(ZB_SET)
#undef ZB_SET
        benchmark::DoNotOptimize(window->f199);
        window->Dispose();
        if (++made % 64 == 0) UIStage::Pump();
    }
    ResetForTests();
}
BENCHMARK(BM_CreateBoundWindow_Baseline);

class AdaptWnd : public Window {
public:
    AdaptWnd() { SetType(WindowType::Normal); }
};

class BenchLoader : public PackageLoaderBase {
protected:
    void Load(const std::string &, std::function<void(bool)> complete) override { complete(true); }
    void BeginLoad() override {}
    void EndLoad() override {}
};

// `open` Bang windows showing in one layer, adapted once; each iteration turns the screen and
// adapts everything again (what a stage resize report does).
void AdaptOpenWindows(benchmark::State &state, int open) {
    Journal::SetEnabled(false);
    WindowFactory::Register<AdaptWnd>();
    std::string json = R"({"name":"Bench","items":[)";
    for (int i = 0; i < open; ++i)
        json += std::string(i ? "," : "") + R"({"name":"W)" + std::to_string(i) + R"(","kind":"component","width":100,"height":100})";
    UIPackage::AddPackage(json + "]}", "", nullptr);
    Screen::SetSize(1080, 2400);
    WindowManager::Initialize(std::make_shared<UIContainer>(), std::make_shared<WindowResourcePool>(std::make_shared<BenchLoader>()));
    UIAdapter adapter(1080, 1920);
    adapter.ReAdaptWhenScreenResize = false;
    adapter.Apply();
    auto container = std::make_shared<WindowContainer>();
    container->Init("Normal", false);
    for (int i = 0; i < open; ++i) {
        auto name = "W" + std::to_string(i);
        WindowManager::Register("Normal", name, "Bench", typeid(AdaptWnd));
        WindowManager::ShowWindow(name);
    }
    bool turned = false;
    for (auto _ : state) {
        turned = !turned;
        Screen::SetSize(turned ? 2400 : 1080, turned ? 1080 : 2400);
        adapter.Apply();
        WindowManager::ScreenResize();
    }
    ResetForTests();
}
void BM_AdaptOpenWindows(benchmark::State &state) { AdaptOpenWindows(state, 100); }
void BM_AdaptOpenWindows_Baseline(benchmark::State &state) { AdaptOpenWindows(state, 10); }
BENCHMARK(BM_AdaptOpenWindows);
BENCHMARK(BM_AdaptOpenWindows_Baseline);

} // namespace
} // namespace zemra::test
