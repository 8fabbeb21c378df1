// The entity-component world against hand-written equivalents: creating and destroying entities
// with two components each (from a configuration, through the pools) against unique_ptr objects,
// and one update pass over 3 component types in the configured order against a vector of
// unique_ptr with a virtual Update over objects of the same component classes, allocated in the
// same order. "allocs" counts global operator new calls per item in the measured loop.
#include "allocation_counter.h"

#include "zemra/ecs/entity_config.h"
#include "zemra/ecs/entity_manager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace zemra {
namespace {

// The same work in both variants: a counter bumped per update.
int64_t work = 0;

template <int N> struct Work : BaseComponent {
    int64_t value = N;
    void OnAdd() override { NeedUpdate = true; }
    void OnUpdate() override { work += value; }
};

struct PlainEntity {
    std::vector<std::unique_ptr<BaseComponent>> components;
};

std::shared_ptr<EntityManager> MakeWorld(int entities) {
    auto pool = std::make_shared<ComponentPool>();
    pool->SetMaxCapacity(entities);
    pool->Register<Work<1>>(1).Register<Work<2>>(2).Register<Work<3>>(3);
    auto world = EntityManager::Create("Bench", pool, entities, 0);
    world->ComponentManager().AddComponentUpdateOrder({1, 2, 3});
    return world;
}

void Report(benchmark::State &state, int64_t items, int64_t allocationsBefore) {
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["allocs"] = benchmark::Counter(
        static_cast<double>(bench::allocations.load() - allocationsBefore) / static_cast<double>(items),
        benchmark::Counter::kAvgIterations);
}

// Entities made from a configuration, as a game makes them: entity and components come from pools.
struct WorkConfig : IComponentConfig {
    explicit WorkConfig(int objectType) : _objectType(objectType) {}
    int ComponentObjectType() const override { return _objectType; }
    void SetComponentObjectType(int objectType) override { _objectType = objectType; }
    void Deserialize(BaseComponent &) override {}
    int _objectType;
};

void BM_EcsCreateDestroy(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    auto world = MakeWorld(n);
    EntityConfig config;
    config.Components = {std::make_shared<WorkConfig>(1), std::make_shared<WorkConfig>(2)};
    std::vector<EntityId> ids(n);
    auto round = [&] {
        for (int i = 0; i < n; ++i) ids[i] = world->CreateEntity(config, true)->Id();
        for (int i = 0; i < n; ++i) world->DestroyEntity(ids[i]);
    };
    round(); // fills the entity and component pools
    int64_t before = bench::allocations.load();
    for (auto _ : state) round();
    Report(state, n, before);
}
BENCHMARK(BM_EcsCreateDestroy)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EcsCreateDestroy_Baseline(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<PlainEntity>> entities;
    entities.reserve(n);
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            auto entity = std::make_unique<PlainEntity>();
            entity->components.push_back(std::make_unique<Work<1>>());
            entity->components.push_back(std::make_unique<Work<2>>());
            entities.push_back(std::move(entity));
        }
        entities.clear();
    }
    Report(state, n, before);
}
BENCHMARK(BM_EcsCreateDestroy_Baseline)->Arg(100000)->Unit(benchmark::kMillisecond);

// Items are components: 3 per entity.
void BM_EcsUpdatePass(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    auto world = MakeWorld(n);
    for (int i = 0; i < n; ++i) {
        auto entity = world->CreateEntity(true);
        entity->AddComponent(world->CreateComponent(1));
        entity->AddComponent(world->CreateComponent(2));
        entity->AddComponent(world->CreateComponent(3));
    }
    world->Update();
    int64_t before = bench::allocations.load();
    for (auto _ : state) world->Update();
    benchmark::DoNotOptimize(work);
    Report(state, 3 * static_cast<int64_t>(n), before);
}
BENCHMARK(BM_EcsUpdatePass)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_EcsUpdatePass_Baseline(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    // The same component classes, allocated entity by entity as the world's are, walked type by type.
    std::vector<std::unique_ptr<BaseComponent>> byType[3];
    for (int i = 0; i < n; ++i) {
        byType[0].push_back(std::make_unique<Work<1>>());
        byType[1].push_back(std::make_unique<Work<2>>());
        byType[2].push_back(std::make_unique<Work<3>>());
    }
    int64_t before = bench::allocations.load();
    for (auto _ : state)
        for (auto &list : byType)
            for (auto &component : list) component->OnUpdate();
    benchmark::DoNotOptimize(work);
    Report(state, 3 * static_cast<int64_t>(n), before);
}
BENCHMARK(BM_EcsUpdatePass_Baseline)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace zemra

// ---- scene object pools: take and give back 10k instances against instantiating each from its
// template (and destroying it again), over a template built into a package and loaded through
// AssetManager.

#include "content-builder/content_builder.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/assets/asset_manager.h"
#include "zemra/assets/scene_object_pool.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/engine/engine.h"

namespace zemra {
namespace {

class BenchPool : public SceneObjectPool {
public:
    BenchPool() : SceneObjectPool("Pool/") {}
};

// The package with "Pool/1.prefab" (an object with a child and a sprite renderer), loaded.
struct PoolContent {
    PoolContent() {
        auto content = dir / "content";
        std::filesystem::create_directories(content / "Pool");
        test::WriteFile(content / "Pool/1.prefab", R"({"name": "Bullet", "behaviours": [{"type": "SpriteRenderer"}],
            "children": [{"name": "Trail"}]})");
        auto description = ContentDescription::Parse(R"({"groups": [{"name": "pool", "include": ["Pool/*"]}]})", nullptr);
        auto build = ContentBuilder::Build(content.string(), *description, (dir / "out").string());
        if (!build.succeeded) throw std::runtime_error(build.error);
        CatalogPaths::Set("StreamingAssets", (dir / "out" / "package").string());
        CatalogPaths::Set("Persistent", (dir / "persistent").string());
        auto init = AssetManager::Initialize("Bench");
        test::StepUntil([&] { return init.IsDone(); });
        auto request = AssetManager::LoadTemplate("Pool/1.prefab");
        test::StepUntil([&] {
            AssetManager::Update();
            return request->IsDone();
        });
        if (!request->Succeed()) throw std::runtime_error(request->Error());
    }
    test::TempDir dir;
};

PoolContent &Content() {
    static PoolContent content;
    return content;
}

void BM_ScenePoolTakeReturn(benchmark::State &state) {
    Content();
    const int n = static_cast<int>(state.range(0));
    BenchPool pool;
    pool.Preload(1, n);
    std::vector<std::shared_ptr<ObjectRes>> taken(n);
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) taken[i] = pool.Create(1);
        for (int i = 0; i < n; ++i) pool.Recycle(taken[i]->Recycle);
    }
    Report(state, n, before);
    pool.Clear();
    Engine::Step(0);
}
BENCHMARK(BM_ScenePoolTakeReturn)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ScenePoolTakeReturn_Baseline(benchmark::State &state) {
    auto objectTemplate = AssetManager::GetTemplate((Content(), "Pool/1.prefab"));
    const int n = static_cast<int>(state.range(0));
    std::vector<SceneObject *> made(n);
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) made[i] = objectTemplate->Instantiate();
        for (int i = 0; i < n; ++i) Engine::DestroyImmediate(made[i]);
    }
    Report(state, n, before);
    AssetManager::ReleaseTemplate("Pool/1.prefab");
}
BENCHMARK(BM_ScenePoolTakeReturn_Baseline)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zemra
