// Asset manager benchmarks: LoadAsset/Release pairs of loaded keys (with an Update every 16 pairs)
// against a bare unordered_map lookup and counter, and Update over many pending delayed releases,
// where the cost must follow the entries that expire, not the ones that wait (10k pending against
// 1k pending as the baseline, 16 expiring per Update in both, and none expiring).
#include "allocation_counter.h"

#include "support/temp_dir.h"
#include "zemra/base/reset_registry.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/platform/catalog/bundle_writer.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"
#include "zemra/platform/engine/engine.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <unordered_map>

namespace zemra {
namespace {

constexpr int kKeys = 10000;
constexpr int kExpiringPerUpdate = 16;

std::string Key(int i) { return "Assets/Items/item_" + std::to_string(i) + ".txt"; }

// kKeys text assets in one local bundle, registered as a catalog locator; the manager initialized.
struct Content {
    test::TempDir dir;
    AssetManager::RequestPtr anchor; // keeps the bundle loaded, so releases only count down
    std::vector<std::string> keys;

    Content() {
        ResetForTests();
        BundleWriter writer;
        CatalogFile catalog;
        std::string path = (dir / "items.bundle").string();
        catalog.bundles.push_back({"items.bundle", path, 0, std::string(32, '0')});
        for (int i = 0; i < kKeys; ++i) {
            keys.push_back(Key(i));
            writer.Add(keys.back(), "TextAsset", "item " + std::to_string(i));
            catalog.entries.push_back({keys.back(), keys.back(), "BundledAsset", "TextAsset", {"items.bundle"}});
        }
        if (std::string error = writer.WriteFile(path); !error.empty()) throw std::runtime_error(error);
        AssetManager::Initialize("Bench");
        CatalogSystem::ClearResourceLocators();
        CatalogSystem::AddResourceLocator(std::make_shared<ResourceLocator>("bench", catalog));
        anchor = AssetManager::LoadAssetBundle("items.bundle", false);
        if (!anchor->Succeed()) throw std::runtime_error("bundle did not load: " + anchor->Error());
    }
    ~Content() {
        anchor = nullptr;
        ResetForTests();
    }
};

void BM_AssetManagerLoadRelease(benchmark::State &state) {
    Content content;
    std::type_index type = typeid(TextAsset);
    for (const auto &key : content.keys) AssetManager::LoadAsset(key, type);
    Engine::Step(1.0f / 60);
    AssetManager::Update();
    int64_t allocations = 0;
    for (auto _ : state) {
        int64_t before = bench::allocations.load();
        for (int i = 0; i < kKeys; ++i) {
            benchmark::DoNotOptimize(AssetManager::LoadAsset(content.keys[size_t(i)], type).get());
            AssetManager::Release(content.keys[size_t(i)], type);
            if ((i & 15) == 15) AssetManager::Update();
        }
        allocations += bench::allocations.load() - before;
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    state.counters["allocs_per_pair"] = double(allocations) / double(state.iterations() * kKeys);
}
BENCHMARK(BM_AssetManagerLoadRelease)->Unit(benchmark::kMicrosecond);

void BM_AssetManagerLoadRelease_Baseline(benchmark::State &state) {
    std::unordered_map<std::string, int> counts;
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) counts[keys.emplace_back(Key(i))] = 1;
    for (auto _ : state) {
        for (const auto &key : keys) {
            ++counts.find(key)->second;
            benchmark::DoNotOptimize(--counts.find(key)->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}
BENCHMARK(BM_AssetManagerLoadRelease_Baseline)->Unit(benchmark::kMicrosecond);

// `pending` requests wait for their delayed release, kExpiringPerUpdate falling due at each
// Update; the expired ones are loaded and released again (outside the timing) so that the number
// waiting stays the same. Only Update is timed; the time per iteration is one Update.
void UpdateWithPending(benchmark::State &state, int pending) {
    Content content;
    std::type_index type = typeid(TextAsset);
    // Keys in the order they fall due, each with an extra reference of its catalog handle, so
    // that the manager's release of the handle only counts down.
    std::deque<std::pair<std::string, OperationHandle>> schedule;
    const int32_t delay = pending / kExpiringPerUpdate;
    for (int i = 0; i < pending; ++i) {
        auto request = AssetManager::LoadAsset(content.keys[size_t(i)], type);
        request->DelayReleaseTick = 1 + i / kExpiringPerUpdate;
        request->Handle.Acquire();
        schedule.emplace_back(content.keys[size_t(i)], request->Handle);
        AssetManager::Release(content.keys[size_t(i)], type);
    }
    int64_t expired = 0;
    double seconds = 0;
    for (auto _ : state) {
        int before = AssetManager::PendingReleaseCount();
        auto start = std::chrono::steady_clock::now();
        AssetManager::Update();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        int gone = before - AssetManager::PendingReleaseCount();
        expired += gone;
        for (int i = 0; i < gone; ++i) {
            auto [key, held] = std::move(schedule.front());
            schedule.pop_front();
            held.Release();
            auto request = AssetManager::LoadAsset(key, type);
            request->DelayReleaseTick = delay;
            request->Handle.Acquire();
            schedule.emplace_back(key, request->Handle);
            AssetManager::Release(key, type);
        }
        Engine::Step(1.0f / 60); // drains the catalog's completion queue
    }
    for (auto &[key, held] : schedule) held.Release();
    state.counters["pending"] = AssetManager::PendingReleaseCount();
    state.counters["ns_per_expired"] = expired ? seconds * 1e9 / double(expired) : 0;
    state.counters["expired_per_update"] = double(expired) / double(state.iterations());
}

void BM_AssetManagerUpdate10kPending(benchmark::State &state) { UpdateWithPending(state, 10000); }
BENCHMARK(BM_AssetManagerUpdate10kPending)->UseManualTime()->Unit(benchmark::kNanosecond);

// The same with 1k pending: the goal is the 10k case within 1.5x of it.
void BM_AssetManagerUpdate10kPending_Baseline(benchmark::State &state) { UpdateWithPending(state, 1000); }
BENCHMARK(BM_AssetManagerUpdate10kPending_Baseline)->UseManualTime()->Unit(benchmark::kNanosecond);

// Update while `pending` requests wait and none falls due: it looks at the heap's top only.
void UpdateIdle(benchmark::State &state, int pending) {
    Content content;
    std::type_index type = typeid(TextAsset);
    for (int i = 0; i < pending; ++i) {
        AssetManager::LoadAsset(content.keys[size_t(i)], type)->DelayReleaseTick = 1 << 30;
        AssetManager::Release(content.keys[size_t(i)], type);
    }
    for (auto _ : state) AssetManager::Update();
    state.counters["pending"] = AssetManager::PendingReleaseCount();
}

void BM_AssetManagerUpdateIdle10kPending(benchmark::State &state) { UpdateIdle(state, 10000); }
BENCHMARK(BM_AssetManagerUpdateIdle10kPending);

void BM_AssetManagerUpdateIdle10kPending_Baseline(benchmark::State &state) { UpdateIdle(state, 1000); }
BENCHMARK(BM_AssetManagerUpdateIdle10kPending_Baseline);

} // namespace
} // namespace zemra
