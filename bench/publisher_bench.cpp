// Publishing: 500 listed files / 150 MB taken as they are into a fresh CDN tree (a hot update),
// beside `md5sum` plus `cp` of the same files (the least a publish must do: hash every byte and copy
// it once); the same with the package folder (a second copy); a content build of 200 bundles; and
// a republish with nothing changed. Real time,
// since the baseline runs as child processes; MB/s in the bytes column.
#include "content-builder/content_builder.h"
#include "publisher/publisher.h"

#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace zemra;

constexpr int kFiles = 500;
constexpr size_t kFileBytes = 300 * 1024; // 150 MB in all

// Bytes that do not compress or repeat, so no layer can take a shortcut.
std::string Noise(size_t size, uint64_t seed) {
    std::string bytes(size, '\0');
    uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (size_t i = 0; i + 8 <= size; i += 8) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::memcpy(bytes.data() + i, &state, 8);
    }
    return bytes;
}

struct FilesProject {
    test::TempDir dir;
    PublishProject project;
    FilesProject() {
        fs::create_directories(dir / "files");
        project.path = (dir / "game.json").string();
        project.version = "1.0.0";
        project.hotVersion = project.liveVersion = "h1";
        for (int i = 0; i < kFiles; ++i) {
            std::string name = "files/f" + std::to_string(i) + ".bytes";
            test::WriteFile(dir / name, Noise(kFileBytes, static_cast<uint64_t>(i)));
            project.files.push_back({(dir / name).string(), name, true});
        }
    }
};

FilesProject &Sample() {
    static FilesProject project;
    return project;
}

void Run(benchmark::State &state, const std::string &command) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

// A hot update: the CDN tree alone.
void BM_PublishListedFiles(benchmark::State &state) {
    auto &files = Sample();
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<test::TempDir>();
        state.ResumeTiming();
        PublishResult result = Publisher::Publish(files.project, {(*out / "cdn").string(), std::nullopt, {}});
        if (!result.ok) state.SkipWithError(result.error.c_str());
        state.PauseTiming(); // removing the tree is not part of a publish
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PublishListedFiles)->Unit(benchmark::kMillisecond)->UseRealTime();

// A release build's publish: the CDN tree and the package folder with a copy of every file.
void BM_PublishListedFilesAndPackage(benchmark::State &state) {
    auto &files = Sample();
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<test::TempDir>();
        state.ResumeTiming();
        PublishResult result =
            Publisher::Publish(files.project, {(*out / "cdn").string(), (*out / "package").string(), {}});
        if (!result.ok) state.SkipWithError(result.error.c_str());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PublishListedFilesAndPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PublishListedFiles_Baseline(benchmark::State &state) {
    auto &files = Sample();
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<test::TempDir>();
        state.ResumeTiming();
        Run(state, "cd '" + (files.dir / "files").string() + "' && md5sum -- * >/dev/null && cp -r . '" +
                       (*out / "copy").string() + "'");
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_PublishListedFiles_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same project again into a tree that already holds it: every file is hashed, nothing written.
void BM_RepublishUnchanged(benchmark::State &state) {
    auto &files = Sample();
    test::TempDir out;
    PublishOptions options{(out / "cdn").string(), (out / "package").string(), {}};
    if (!Publisher::Publish(files.project, options).ok) state.SkipWithError("first publish failed");
    for (auto _ : state) {
        PublishResult result = Publisher::Publish(files.project, options);
        if (!result.ok || !result.alreadyPublished) state.SkipWithError("republish did not find its version");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}
BENCHMARK(BM_RepublishUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime();

// 200 groups of two files each (40 MB), each group one bundle, half of them remote.
void BM_ContentBuild200Bundles(benchmark::State &state) {
    test::TempDir content;
    ContentDescription description;
    int64_t bytes = 0;
    for (int g = 0; g < 200; ++g) {
        std::string folder = "G" + std::to_string(g);
        fs::create_directories(content / folder);
        for (int f = 0; f < 2; ++f) {
            std::string data = Noise(100 * 1024, static_cast<uint64_t>(g * 2 + f));
            test::WriteFile(content / (folder + "/a" + std::to_string(f) + ".bytes"), data);
            bytes += static_cast<int64_t>(data.size());
        }
        ContentGroup group;
        group.name = "g" + std::to_string(g);
        group.include = {folder + "/*"};
        group.remote = g % 2 == 0;
        description.groups.push_back(group);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto out = std::make_unique<test::TempDir>();
        state.ResumeTiming();
        ContentBuildResult result = ContentBuilder::Build(content.Path().string(), description, out->Path().string());
        if (!result.succeeded) state.SkipWithError(result.error.c_str());
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_ContentBuild200Bundles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
