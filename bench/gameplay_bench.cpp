// Red-dot refresh and attribute recomputation. The notify pair measures one leaf change in a tree
// of 10k conditions of depth 6 against the same change in a tree of 1k: the refresh follows the
// changed path, so the ratio stays near 1. The attribute pair recomputes 100k pooled attributes
// with 5 bonuses each (a base value change, then a read) against the same arithmetic over plain
// structs. The "allocs" counters count global operator new calls per item in the measured loop.
#include "allocation_counter.h"

#include "zemra/base/reset_registry.h"
#include "zemra/gameplay/single_attribute.h"
#include "zemra/gameplay/single_attribute_pool.h"
#include "zemra/notify/notify_manager.h"
#include "zemra/notify/notify_node_base.h"
#include "zemra/notify/notify_parent_condition.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace zemra {
namespace {

void ReportAllocations(benchmark::State &state, int64_t before, int64_t perIteration) {
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::allocations.load() - before) /
                                                  static_cast<double>(state.iterations() * perIteration));
    state.SetItemsProcessed(state.iterations() * perIteration);
}

class Leaf : public NotifyCondition {
public:
    using NotifyCondition::NotifyCondition;
    bool value = false;

protected:
    bool Evaluate() override { return value; }
};

class Dot : public NotifyNodeBase {
public:
    void Notify(bool visible) override { benchmark::DoNotOptimize(visible); }
};

// A tree of `count` conditions, six levels deep, filled breadth first with the fan-out that makes
// the fifth level of parents hold enough children; a red dot on every condition.
struct NotifyTree {
    std::vector<std::shared_ptr<Leaf>> leaves;
    std::vector<std::unique_ptr<Dot>> dots;

    explicit NotifyTree(int count) {
        ResetForTests();
        int fanOut = static_cast<int>(std::ceil(std::pow(count, 1.0 / 5)));
        std::vector<std::shared_ptr<NotifyParentCondition>> level{std::make_shared<NotifyParentCondition>(0)};
        NotifyManager::AddCondition(level[0]);
        int made = 1;
        for (int depth = 1; depth < 6; ++depth) {
            std::vector<std::shared_ptr<NotifyParentCondition>> next;
            for (size_t p = 0; p < level.size() && made < count; ++p) {
                for (int c = 0; c < fanOut && made < count; ++c, ++made) {
                    INotifyCondition *child;
                    if (depth == 5) {
                        leaves.push_back(std::make_shared<Leaf>(made));
                        NotifyManager::AddCondition(leaves.back());
                        child = leaves.back().get();
                    } else {
                        next.push_back(std::make_shared<NotifyParentCondition>(made));
                        NotifyManager::AddCondition(next.back());
                        child = next.back().get();
                    }
                    level[p]->AddCondition(child);
                }
            }
            level = std::move(next);
        }
        for (int type = 0; type < made; ++type) {
            dots.push_back(std::make_unique<Dot>());
            NotifyManager::AddNotifyNode(dots.back().get(), type);
        }
        NotifyManager::CheckCyclic();
        NotifyManager::RefreshAllConditions();
        NotifyManager::AddUpdateCondition(0);
        NotifyManager::Update(); // tells every dot once, so only the changed path is pending later
    }
    ~NotifyTree() {
        dots.clear();
        ResetForTests();
    }
};

void LeafChange(benchmark::State &state, int count) {
    NotifyTree tree(count);
    Leaf &leaf = *tree.leaves[tree.leaves.size() / 2];
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        leaf.value = !leaf.value;
        leaf.TryNotify();
        NotifyManager::Update();
    }
    ReportAllocations(state, before, 1);
}

void BM_NotifyLeafChange10k(benchmark::State &state) { LeafChange(state, 10000); }
BENCHMARK(BM_NotifyLeafChange10k);

void BM_NotifyLeafChange10k_Baseline(benchmark::State &state) { LeafChange(state, 1000); }
BENCHMARK(BM_NotifyLeafChange10k_Baseline);

void BM_AttributeRecompute(benchmark::State &state) {
    const int Attributes = static_cast<int>(state.range(0));
    ResetForTests();
    std::vector<std::shared_ptr<SingleAttribute>> attributes;
    for (int i = 0; i < Attributes; ++i) {
        attributes.push_back(SingleAttributePool::Instance()->Allocate());
        for (int b = 0; b < 5; ++b) attributes.back()->AddBonus(BonusData(b + 1.0f, 0.05f * b, b % 2 == 1));
    }
    float base = 1;
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        base += 1;
        for (auto &attribute : attributes) {
            attribute->SetBaseValue(base);
            benchmark::DoNotOptimize(attribute->Value());
        }
    }
    ReportAllocations(state, before, Attributes);
    attributes.clear();
    ResetForTests();
}
BENCHMARK(BM_AttributeRecompute)->Arg(100000)->Arg(10000);

// The same values and formula over plain structs: base part, final part, range.
struct PlainAttribute {
    float baseValue = 0, baseFlat = 0, baseFraction = 0, finalFlat = 0, finalFraction = 0;
    float minValue = -900000, maxValue = 900000, value = 0;
};

void BM_AttributeRecompute_Baseline(benchmark::State &state) {
    const int Attributes = static_cast<int>(state.range(0));
    std::vector<PlainAttribute> attributes(static_cast<size_t>(Attributes));
    for (auto &attribute : attributes)
        for (int b = 0; b < 5; ++b) {
            float &flat = b % 2 == 1 ? attribute.finalFlat : attribute.baseFlat;
            float &fraction = b % 2 == 1 ? attribute.finalFraction : attribute.baseFraction;
            flat += b + 1.0f;
            fraction += 0.05f * b;
        }
    float base = 1;
    int64_t before = bench::allocations.load();
    for (auto _ : state) {
        base += 1;
        for (auto &attribute : attributes) {
            attribute.baseValue = base;
            float b = (attribute.baseValue + attribute.baseFlat) * (1 + std::max(attribute.baseFraction, -1.0f));
            float f = (attribute.finalFlat + b) * (1 + std::max(attribute.finalFraction, -1.0f));
            attribute.value = f < attribute.minValue   ? attribute.minValue
                              : f > attribute.maxValue ? attribute.maxValue
                                                       : f;
            benchmark::DoNotOptimize(attribute.value);
        }
    }
    ReportAllocations(state, before, Attributes);
}
BENCHMARK(BM_AttributeRecompute_Baseline)->Arg(100000)->Arg(10000);

} // namespace
} // namespace zemra
