// Benchmarks of the UI toolkit: building a component from an added package beside parsing the same
// description into plain structs, and drawing a full phone screen to PNG.
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_package.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/platform/toolkit/ui_root.h"
#include "zemra/platform/toolkit/ui_stage.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zemra {
namespace {

const char *const Kinds[] = {"text", "graph", "button", "progress", "object"};

// One component item with `n` children of the common kinds, laid out on a grid, texts with Chinese.
std::string Description(int n) {
    std::string children;
    for (int i = 0; i < n; ++i) {
        const char *kind = Kinds[i % 5];
        if (!children.empty()) children += ",";
        children += R"({"kind":")" + std::string(kind) + R"(","name":"n)" + std::to_string(i) + R"(","x":)" +
                    std::to_string(i % 10 * 105) + R"(,"y":)" + std::to_string(i / 10 * 38) +
                    R"(,"width":100,"height":34)";
        if (i % 5 == 0) children += R"(,"text":"第)" + std::to_string(i) + R"(行 line","fontSize":20,"color":"#ffffff")";
        if (i % 5 == 1) children += R"(,"fill":"#3366cc")";
        if (i % 5 == 2) children += R"(,"title":"确定")";
        if (i % 5 == 3) children += R"(,"max":1,"value":0.5)";
        children += "}";
    }
    return R"({"name":"Bench","items":[{"name":"Screen","kind":"component","width":1080,"height":1920,)"
           R"("fill":"#202830","children":[)" +
           children + "]}]}";
}

void BM_BuildComponent(benchmark::State &state) {
    ResetForTests();
    const int n = static_cast<int>(state.range(0));
    UIPackage::AddPackage(Description(n), "", nullptr);
    for (auto _ : state) {
        UIObject *o = UIPackage::CreateObject("Bench", "Screen");
        benchmark::DoNotOptimize(o);
        o->Dispose();
        UIStage::Pump(); // frees what was disposed, as the next frame does
    }
    state.SetItemsProcessed(state.iterations() * n);
    ResetForTests();
}
BENCHMARK(BM_BuildComponent)->Arg(500);

// The same description read into plain structs by a bare loop over the parsed JSON.
struct PlainNode {
    std::string kind, name, text;
    float x = 0, y = 0, width = 0, height = 0;
};

void BM_BuildComponent_Baseline(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    const std::string bytes = Description(n);
    for (auto _ : state) {
        auto json = nlohmann::json::parse(bytes);
        std::vector<PlainNode> nodes;
        for (const auto &c : json["items"][0]["children"]) {
            PlainNode node;
            node.kind = c["kind"].get<std::string>();
            node.name = c["name"].get<std::string>();
            node.x = c["x"].get<float>();
            node.y = c["y"].get<float>();
            node.width = c["width"].get<float>();
            node.height = c["height"].get<float>();
            if (auto it = c.find("text"); it != c.end()) node.text = it->get<std::string>();
            nodes.push_back(std::move(node));
        }
        benchmark::DoNotOptimize(nodes.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BuildComponent_Baseline)->Arg(500);

void PhoneScreen(int n) {
    ResetForTests();
    Screen::SetSize(1080, 1920);
    UIRoot::Inst()->SetContentScaleFactor(1080, 1920, UIMatchMode::MatchWidth);
    UIPackage::AddPackage(Description(n), "", nullptr);
    UIRoot::Inst()->AddChild(UIPackage::CreateObject("Bench", "Screen"));
}

// A 1080 x 1920 screen of `n` objects, a fifth of them texts, drawn without encoding.
void BM_RenderScreen(benchmark::State &state) {
    PhoneScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        UIRenderedImage image = UIRenderer::RenderScreen();
        benchmark::DoNotOptimize(image.Width());
    }
    ResetForTests();
}
BENCHMARK(BM_RenderScreen)->Arg(200)->Unit(benchmark::kMillisecond);

// The same, encoded to PNG bytes.
void BM_RenderScreenPng(benchmark::State &state) {
    PhoneScreen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string png = UIRenderer::RenderScreen().EncodePng();
        benchmark::DoNotOptimize(png.data());
    }
    ResetForTests();
}
BENCHMARK(BM_RenderScreenPng)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zemra
