// zemra-boot end to end over the sample game published with the first-stage benchmark's 500 files
// (1 KB to 2 MB, about 170 MB, CDN only): a first boot into an empty folder with --uncapped, from a
// real nginx (--cdn) and from zemra-boot's own loopback server (--serve), beside curl --parallel
// --parallel-max 8 fetching the same files from the same nginx (from a loopback server of the same
// library for --serve) and md5sum -c checking them; and the second boot with nothing changed beside
// one md5sum pass over the files it holds. Each boot reports (zemra-boot --frame-stats, the most of
// its iterations) the longest and the median frame while files arrive, the longest boot frame of
// any kind, and the catalog scan's frame apart.
#include "bulk_files.h"
#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/nginx_server.h"
#include "support/program_run.h"
#include "support/published_game.h"
#include "support/temp_dir.h"
#include "zemra/platform/formats/md5.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace zemra;

constexpr int FileCount = 500;

struct Tree {
    test::TempDir root;
    test::PublishedGame game{test::TheGame(), root / "game"};
    test::NginxServer nginx{game.Cdn(), root / "nginx"};
    test::LoopbackServer loopback;
    int64_t bytes = 0;
    std::string error;

    Tree() {
        std::ofstream sums(root / "files.md5");
        for (int i = 0; i < FileCount; ++i) {
            std::string body = bench::BulkFileBody(FileCount, i);
            game.AddCdnFile(bench::BulkFileName(i), body);
            sums << Md5::Hex(body) << "  " << bench::BulkFileName(i) << "\n";
            bytes += static_cast<int64_t>(body.size());
        }
        sums.close();
        error = game.Publish(true);
        if (error.empty() && !nginx.Start(&error)) return;
        loopback.ServeFolder(game.Cdn());
    }

    // A curl config fetching every file from `base` into `folder`.
    fs::path CurlConfig(const std::string &base, const fs::path &folder) const {
        const fs::path config = root / "curl.conf";
        std::ofstream out(config);
        for (int i = 0; i < FileCount; ++i)
            out << "url = \"" << base << game.HotPath() << bench::BulkFileName(i) << "\"\noutput = \""
                << (folder / bench::BulkFileName(i)).string() << "\"\n";
        return config;
    }
};

Tree &TheTree() {
    static auto *tree = new Tree();
    return *tree;
}

// Runs a shell command; false when it fails.
bool Shell(const std::string &command, std::string *output = nullptr) {
    std::string error;
    auto child = test::ChildProcess::Start({"sh", "-c", command}, &error);
    if (!child) return false;
    auto status = child->Wait();
    if (output) *output = child->Output();
    return status == 0;
}

struct FrameTimes {
    double boot = 0, arriving = 0, arrivingMedian = 0, scan = 0;
};

// One boot into `data`; false when it did not launch. Keeps the longest frames seen in `times`.
bool Boot(const Tree &tree, const fs::path &data, bool embedded, FrameTimes &times) {
    std::vector<std::string> argv = tree.game.BootCommand(data);
    if (embedded)
        argv.insert(argv.end(), {"--serve", tree.game.Cdn().string()});
    else
        argv.insert(argv.end(), {"--cdn", tree.nginx.Url("/")});
    argv.insert(argv.end(), {"--yes", "--uncapped", "--frames", "1", "--frame-stats"});
    std::string error;
    auto boot = test::ChildProcess::Start(argv, &error);
    if (!boot || boot->Wait() != 0) return false;
    const std::string &out = boot->Output();
    auto at = out.find("frame times: boot ");
    if (at == std::string::npos) return false;
    long frames = 0, arrivingFrames = 0, frame = 0;
    double median = 0, longest = 0, arrivingMedian = 0, arriving = 0, scan = 0;
    if (std::sscanf(
            out.c_str() + at,
            "frame times: boot %ld frames, median %lf ms, longest %lf ms (frame %ld); files arriving %ld frames, "
            "median %lf ms, longest %lf ms (frame %ld); catalog scan %lf",
            &frames, &median, &longest, &frame, &arrivingFrames, &arrivingMedian, &arriving, &frame, &scan) != 9)
        return false;
    times.boot = std::max(times.boot, longest);
    times.arriving = std::max(times.arriving, arriving);
    times.arrivingMedian = std::max(times.arrivingMedian, arrivingMedian);
    times.scan = std::max(times.scan, scan);
    return true;
}

void Report(benchmark::State &state, const Tree &tree, const FrameTimes &times) {
    state.SetBytesProcessed(state.iterations() * tree.bytes);
    state.counters["arriving_longest_ms"] = times.arriving;
    state.counters["arriving_median_ms"] = times.arrivingMedian;
    state.counters["boot_longest_ms"] = times.boot;
    state.counters["scan_ms"] = times.scan;
}

void FirstBoot(benchmark::State &state, bool embedded) {
    auto &tree = TheTree();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const fs::path data = tree.root / "data";
    FrameTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data);
        state.ResumeTiming();
        if (!Boot(tree, data, embedded, times)) state.SkipWithError("the boot failed");
    }
    Report(state, tree, times);
}

void FirstBootBaseline(benchmark::State &state, bool embedded) {
    auto &tree = TheTree();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const fs::path folder = tree.root / "curl";
    const fs::path config = tree.CurlConfig(embedded ? tree.loopback.Url("") : tree.nginx.Url(""), folder);
    const std::string command = "curl --parallel --parallel-max 8 --fail --silent --show-error -K " +
                                test::Quoted(config) + " && cd " + test::Quoted(folder) + " && md5sum -c --quiet " +
                                test::Quoted(tree.root / "files.md5");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder);
        state.ResumeTiming();
        std::string output;
        if (!Shell(command, &output)) state.SkipWithError(("curl or md5sum failed: " + output).c_str());
    }
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

void BM_NginxFirstBoot(benchmark::State &state) { FirstBoot(state, false); }
void BM_NginxFirstBoot_Baseline(benchmark::State &state) { FirstBootBaseline(state, false); }
void BM_EmbeddedFirstBoot(benchmark::State &state) { FirstBoot(state, true); }
void BM_EmbeddedFirstBoot_Baseline(benchmark::State &state) { FirstBootBaseline(state, true); }
BENCHMARK(BM_NginxFirstBoot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_NginxFirstBoot_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EmbeddedFirstBoot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EmbeddedFirstBoot_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The second boot: every file present and current.
void RepeatBoot(benchmark::State &state, bool embedded) {
    auto &tree = TheTree();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const fs::path data = tree.root / "data-repeat";
    FrameTimes times;
    if (!Boot(tree, data, embedded, times)) return state.SkipWithError("the first boot failed");
    times = {};
    for (auto _ : state)
        if (!Boot(tree, data, embedded, times)) state.SkipWithError("the boot failed");
    Report(state, tree, times);
}

// One md5sum pass over the files a boot left.
void RepeatBootBaseline(benchmark::State &state) {
    auto &tree = TheTree();
    if (!tree.error.empty()) return state.SkipWithError(tree.error.c_str());
    const fs::path data = tree.root / "data-repeat";
    FrameTimes times;
    if (!fs::exists(data / bench::BulkFileName(0)) && !Boot(tree, data, false, times))
        return state.SkipWithError("the first boot failed");
    const std::string command =
        "cd " + test::Quoted(data) + " && md5sum -c --quiet " + test::Quoted(tree.root / "files.md5");
    for (auto _ : state)
        if (!Shell(command)) state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(state.iterations() * tree.bytes);
}

void BM_NginxRepeatBoot(benchmark::State &state) { RepeatBoot(state, false); }
void BM_NginxRepeatBoot_Baseline(benchmark::State &state) { RepeatBootBaseline(state); }
void BM_EmbeddedRepeatBoot(benchmark::State &state) { RepeatBoot(state, true); }
void BM_EmbeddedRepeatBoot_Baseline(benchmark::State &state) { RepeatBootBaseline(state); }
BENCHMARK(BM_NginxRepeatBoot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_NginxRepeatBoot_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EmbeddedRepeatBoot)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_EmbeddedRepeatBoot_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
