// Catalog benchmarks: locating keys, loading a large catalog (against bare nlohmann-json parsing
// of the same text), download-size passes over many locations, and reading small assets out of a
// cached bundle (against pread of the same bytes).
#include "zemra/platform/catalog/asset_bundle.h"
#include "zemra/platform/catalog/bundle_writer.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/text_asset.h"

#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <unordered_set>

namespace zemra {
namespace {

// Zero-padded to 32 hex digits, the length of an MD5, plus the terminator: 255 becomes thirty
// zeros followed by ff. Different bundle numbers therefore get different hashes.
std::string Hash(int i) {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%032x", i);
    return buf;
}

// `entries` assets spread over `bundles` bundles, each entry needing its bundle and one shared one.
CatalogFile MakeCatalog(int entries, int bundles) {
    CatalogFile f;
    for (int b = 0; b < bundles; ++b)
        f.bundles.push_back({"b" + std::to_string(b) + ".bundle",
                             "http://127.0.0.1:1/addressable/b" + std::to_string(b) + ".bundle", 1000 + b, Hash(b)});
    for (int e = 0; e < entries; ++e) {
        std::string key = "Assets/Group" + std::to_string(e % 97) + "/item_" + std::to_string(e) + ".bytes";
        // The second bundle is the next one, wrapping at the end: with 2,000 bundles, entry 1,999
        // needs b1999 and b0. Neighbouring entries thus share a bundle, which gives the size
        // passes duplicates to drop.
        f.entries.push_back({key,
                             key,
                             "BundledAsset",
                             "TextAsset",
                             {f.bundles[size_t(e % bundles)].name, f.bundles[size_t((e + 1) % bundles)].name}});
    }
    std::vector<std::string> label;
    // Takes entries 0, 10, 20 and so on, so 100,000 entries put 10,000 keys under the label.
    for (int e = 0; e < entries; e += 10) label.push_back(f.entries[size_t(e)].key);
    f.labels.emplace_back("every-tenth", std::move(label));
    return f;
}

void BM_CatalogLocate(benchmark::State &state) {
    ResourceLocator locator("bench", MakeCatalog(100000, 2000));
    const auto &keys = locator.Keys();
    std::vector<LocationPtr> out;
    size_t i = 0;
    for (auto _ : state) {
        // Walks the keys in order and wraps. The modulus must not exceed the entry count given to
        // MakeCatalog. Reusing one result vector lets it keep its capacity between lookups.
        locator.Locate(keys[i++ % 100000], std::nullopt, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CatalogLocate);

// The bare cost of a hash lookup and copying the result list.
void BM_CatalogLocate_Baseline(benchmark::State &state) {
    auto catalog = MakeCatalog(100000, 2000);
    std::unordered_map<std::string, std::vector<LocationPtr>> map;
    std::vector<std::string> keys;
    for (const auto &e : catalog.entries) {
        // Each key gets one location without dependencies, so the lookup copies a list of one
        // shared pointer.
        map[e.key].push_back(std::make_shared<ResourceLocation>(e.key, "", e.key, typeid(TextAsset),
                                                                std::vector<LocationPtr>{}, nullptr));
        keys.push_back(e.key);
    }
    std::vector<LocationPtr> out;
    size_t i = 0;
    for (auto _ : state) {
        out.clear();
        // The key comes from the same catalog that filled the map, so find cannot return the end
        // and its result is used unchecked.
        const auto &found = map.find(keys[i++ % 100000])->second;
        out.insert(out.end(), found.begin(), found.end());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_CatalogLocate_Baseline);

const std::string &TenMegabyteCatalog() {
    static const std::string text = [] {
        int entries = 1000;
        std::string t;
        // Grows the catalog until its text reaches 10,000,000 bytes, scaling the entry count by
        // how far the last try fell short: 1,000 entries giving 500,000 bytes would lead to
        // 20,100. The 2,000 bundles take a fixed share of the text, so an estimate can come out
        // low and need another pass. The added 100 makes sure that each pass grows.
        while ((t = MakeCatalog(entries, 2000).ToJson()).size() < 10'000'000)
            entries = int(entries * 10.0e6 / t.size()) + 100;
        return t;
    }();
    return text;
}

void BM_CatalogLoad(benchmark::State &state) {
    const std::string &text = TenMegabyteCatalog();
    for (auto _ : state) {
        auto file = CatalogFile::Parse(text, "bench", nullptr);
        // Building the locator belongs to the load being timed, and so does destroying it and the
        // parsed file at the end of the iteration.
        ResourceLocator locator("bench", *file);
        benchmark::DoNotOptimize(locator.Keys().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond);

void BM_CatalogLoad_Baseline(benchmark::State &state) {
    const std::string &text = TenMegabyteCatalog();
    for (auto _ : state) {
        // Parses the same text into a generic document and builds no catalog or lookup from it,
        // which makes it the floor for BM_CatalogLoad.
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc.size());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_CatalogLoad_Baseline)->Unit(benchmark::kMillisecond);

// Collects the locations of the first count keys; count must not exceed the number of keys. The
// whole of out is copied after each lookup, so this relies on Locate replacing its contents and
// not appending.
std::vector<LocationPtr> Locations(const ResourceLocator &locator, int count) {
    std::vector<LocationPtr> all, out;
    for (int i = 0; i < count; ++i) {
        locator.Locate(locator.Keys()[size_t(i)], std::nullopt, out);
        all.insert(all.end(), out.begin(), out.end());
    }
    return all;
}

void BM_CatalogDownloadSize(benchmark::State &state) {
    test::TempDir dir;
    // Points the persistent path at a new, empty folder before the size pass runs, so the pass
    // finds no downloaded bundles there.
    CatalogPaths::Set("Persistent", dir.Path().string());
    ResourceLocator locator("bench", MakeCatalog(10000, 2000));
    auto locations = Locations(locator, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(CatalogSystem::GetDownloadSize(locations));
    state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_CatalogDownloadSize)->Arg(1000)->Arg(10000);

// Declared sizes of the distinct bundles, without the transform and the cache lookups.
void BM_CatalogDownloadSize_Baseline(benchmark::State &state) {
    ResourceLocator locator("bench", MakeCatalog(10000, 2000));
    auto locations = Locations(locator, int(state.range(0)));
    for (auto _ : state) {
        int64_t total = 0;
        // Bundles are told apart by the address of their location object, which is cheaper than
        // comparing names and works as long as entries share one object per bundle. For 10,000
        // keys the loops visit 20,000 dependencies, and 2,000 of them add to the total.
        std::unordered_set<const ResourceLocation *> seen;
        for (const auto &loc : locations)
            for (const auto &dep : loc->Dependencies())
                if (seen.insert(dep.get()).second) total += dep->Data()->bundleSize;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * state.range(0)));
}
BENCHMARK(BM_CatalogDownloadSize_Baseline)->Arg(1000)->Arg(10000);

// One bundle file of 1,000 assets with 200 characters each, shared in form by both read
// benchmarks. The constructor reads the entries back from the written file, which gives the
// baseline the real offsets and lengths.
struct SmallAssetBundle {
    test::TempDir dir;
    std::string path;
    std::vector<BundleEntry> entries;
    SmallAssetBundle() {
        BundleWriter writer;
        for (int i = 0; i < 1000; ++i)
            writer.Add("asset_" + std::to_string(i) + ".bytes", "TextAsset", std::string(200, char('a' + i % 26)));
        path = (dir / "small.bundle").string();
        writer.WriteFile(path);
        entries = BundleReader::Open(path, nullptr)->Entries();
    }
};

// Opening the cached bundle and loading each of its 1000 assets once (read, checksum, decode).
void BM_CatalogLoadCachedAssets(benchmark::State &state) {
    SmallAssetBundle b;
    for (auto _ : state) {
        // A new bundle object per iteration puts the opening inside the timing and keeps assets
        // loaded in one iteration from serving the next.
        AssetBundle bundle("small.bundle", BundleReader::Open(b.path, nullptr));
        for (const auto &e : b.entries) benchmark::DoNotOptimize(bundle.LoadAsset(e.name).get());
    }
    state.SetItemsProcessed(int64_t(state.iterations() * 1000));
}
BENCHMARK(BM_CatalogLoadCachedAssets);

void BM_CatalogLoadCachedAssets_Baseline(benchmark::State &state) {
    SmallAssetBundle b;
    std::string buffer;
    for (auto _ : state) {
        int fd = ::open(b.path.c_str(), O_RDONLY);
        for (const auto &e : b.entries) {
            buffer.resize(e.length);
            // pread takes an absolute offset, so no seek is needed between entries. The bytes are
            // neither checked nor decoded, which leaves that work as the difference to the
            // benchmark above.
            benchmark::DoNotOptimize(::pread(fd, buffer.data(), e.length, off_t(e.offset)));
        }
        ::close(fd);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * 1000));
}
BENCHMARK(BM_CatalogLoadCachedAssets_Baseline);

} // namespace
} // namespace zemra
