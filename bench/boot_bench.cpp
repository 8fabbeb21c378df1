// The catalog stage's one-frame scan over 10k keys and 2k bundles beside the catalog layer's own
// download-size pass over the same locations; a 100 MB on-demand pack of 200 bundles from the
// loopback server beside bare libcurl multi writing the same files in the same batches (six at a
// time, the next batch once the slowest of a batch ends).
// The first hot-update stage over 500 changed files (1 KB to 2 MB, about 170 MB) and over 5,000
// small ones (about 30 KB, 150 MB) from the loopback server, beside a hand-rolled updater (bare
// libcurl multi with 8 transfers writing the files, then an MD5 of each); the stage stepped at 30
// frames per second beside the same stage stepped as fast as possible; and the repeated start with
// nothing changed (the hash pass) beside hashing the same files with OpenSSL on 8 threads (one
// thread: the reference line). Each stage run reports its longest frame.
#include "bulk_files.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "zemra/base/reset_registry.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/boot/load_on_demand_manager.h"
#include "zemra/platform/catalog/catalog_file.h"
#include "zemra/platform/catalog/catalog_paths.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/catalog/web_request_queue.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/formats/json_value.h"
#include "zemra/platform/formats/md5.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zemra;

constexpr int Concurrent = 8;
using Clock = std::chrono::steady_clock;

// A folder laid out as the first stage expects it, served over loopback: ver.config names the
// folder "v1", whose updateList.json gives each file's name and MD5. The names and the total size
// are kept for the baselines and the throughput figure.
struct Cdn {
    test::TempDir root;
    test::LoopbackServer server;
    std::vector<std::string> names;
    int64_t bytes = 0;

    explicit Cdn(int count) {
        JsonValue list = JsonValue::NewArray();
        for (int i = 0; i < count; ++i) {
            std::string name = bench::BulkFileName(i);
            // The count takes part in choosing the body, so CDNs of different counts can differ in
            // file sizes as well as in number.
            std::string body = bench::BulkFileBody(count, i);
            test::WriteFile(root / ("1.0/v1/" + name), body);
            JsonValue item = JsonValue::NewObject();
            item.Set("fileName", name);
            // The hash is taken from the very body written above, so a correct download matches
            // the list.
            item.Set("hash", Md5::Hex(body));
            list.Append(std::move(item));
            names.push_back(name);
            bytes += static_cast<int64_t>(body.size());
        }
        JsonValue doc = JsonValue::NewObject();
        doc.Set("list", std::move(list));
        test::WriteFile(root / "1.0/v1/updateList.json", doc.ToJson());
        test::WriteFile(root / "1.0/ver.config", "v1");
        server.ServeFolder(root.Path());
    }
};

Cdn &TheCdn(int count) {
    static std::map<int, Cdn *> cdns;
    // Indexing inserts a null pointer for a new count, and the reference lets the next line fill
    // that slot in place. The objects are not deleted, so the server and its files stay up for
    // later benchmarks with the same count.
    auto &cdn = cdns[count];
    if (!cdn) cdn = new Cdn(count);
    return *cdn;
}

// Runs the first stage once into `persistent`, stepping frames as fast as possible (fps 0) or at
// `fps`; false when it did not succeed. `longest` keeps the longest frame in milliseconds.
bool RunFirstStage(const Cdn &cdn, const std::string &persistent, double &longest, int fps = 0) {
    // Every run starts from reset framework state, so the settings below are made again each time.
    // What carries over between runs is the content of `persistent`, which decides whether the
    // stage downloads or just checks.
    ResetForTests();
    LogConsole::SetStderr(false);
    Application::SetStreamingAssetsPath("");
    Application::SetPersistentDataPath(persistent);
    HotUpdateConstConfig::CDN = cdn.server.Url("/");
    HotUpdateConstConfig::Version = "1.0";
    auto request = HotUpdateManager::Instance()->InitializeAsync(nullptr);
    // Integer nanoseconds: 30 fps gives 33,333,333 ns, and 0 stands for no pacing.
    const auto period = fps > 0 ? std::chrono::nanoseconds(1'000'000'000 / fps) : std::chrono::nanoseconds(0);
    // As the host's frame loop: a frame, then idle until the next one is due.
    for (;;) {
        auto start = Clock::now();
        // The engine is told a fixed frame time, 1/60 s when uncapped, whatever the step really
        // took.
        Engine::Step(fps > 0 ? 1.0f / static_cast<float>(fps) : 1.0f / 60);
        // Only the step is measured, not the idle time after it. The maximum also includes the
        // value passed in, so it accumulates over several runs until the caller clears it.
        longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        // Tested between the step and the wait, so the timed run does not end with an idle period
        // after the last frame.
        if (request->CompletedFinished()) break;
        // The deadline counts from the frame's start, so the step's own time is part of the
        // period: after a 10 ms step about 23 ms remain at 30 fps.
        if (fps > 0) WebClient::WaitUntil(start + period);
        else WebClient::Wait(5);
    }
    return request->result() == Request::Result::Success;
}

void FirstStage(benchmark::State &state, int fps) {
    // Fetched before the loop, so generating the files on first use is not timed.
    auto &cdn = TheCdn(static_cast<int>(state.range(0)));
    test::TempDir persistent;
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The folder is emptied while the clock is paused, so each iteration has to download every
        // file again.
        fs::remove_all(persistent.Path());
        fs::create_directories(persistent.Path());
        state.ResumeTiming();
        if (!RunFirstStage(cdn, persistent.Path().string(), longest, fps)) state.SkipWithError("the stage failed");
    }
    // The sum of the file bodies alone; the version file and the update list are not counted.
    state.SetBytesProcessed(state.iterations() * cdn.bytes);
    state.counters["longest_frame_ms"] = longest;
}

void BM_FirstStage(benchmark::State &state) { FirstStage(state, 0); }
// Real time is needed for a meaningful throughput: the default, the main thread's CPU time, would
// leave out waiting for the network and work done on other threads. The iteration count is fixed
// because one run is already long.
BENCHMARK(BM_FirstStage)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A real frame rate against the same stage uncapped, over 500 small files.
void BM_FirstStageAt30Fps(benchmark::State &state) { FirstStage(state, 30); }
// The argument is the file count and the key in TheCdn. As 501 differs from 500, this pair gets a
// CDN of its own, apart from the one BM_FirstStage uses.
BENCHMARK(BM_FirstStageAt30Fps)->Arg(501)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_FirstStageAt30Fps_Baseline(benchmark::State &state) { FirstStage(state, 0); }
BENCHMARK(BM_FirstStageAt30Fps_Baseline)->Arg(501)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// libcurl compares the result with the number of bytes it delivered and aborts the transfer on a
// mismatch. It passes a size of 1, so fwrite's item count is that byte count.
size_t WriteToFile(char *data, size_t size, size_t count, void *file) {
    return std::fwrite(data, size, count, static_cast<FILE *>(file));
}

std::string HashFile(const fs::path &path) {
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
    FILE *in = std::fopen(path.c_str(), "rb");
    // Reading in 64 KiB pieces keeps memory flat: a 2 MiB file takes 32 rounds.
    std::vector<char> buffer(1 << 16);
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), in)) EVP_DigestUpdate(ctx, buffer.data(), n);
    std::fclose(in);
    unsigned char digest[16];
    unsigned int length = 0;
    EVP_DigestFinal_ex(ctx, digest, &length);
    EVP_MD_CTX_free(ctx);
    char hex[33];
    // Each call writes two digits and a terminator, which the next call overwrites. The last one,
    // at offset 30, puts its terminator at index 32, the end of the 33-byte buffer.
    for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
    return hex;
}

void BM_FirstStage_Baseline(benchmark::State &state) {
    auto &cdn = TheCdn(static_cast<int>(state.range(0)));
    test::TempDir persistent;
    // One multi handle serves all iterations, so libcurl can reuse open connections across files
    // and iterations.
    CURLM *multi = curl_multi_init();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(persistent.Path());
        fs::create_directories(persistent.Path());
        state.ResumeTiming();
        size_t next = 0;
        int running = 0;
        // One slot per file, at the same index as its name, so a finished transfer can be matched
        // to its stream.
        std::vector<FILE *> files(cdn.names.size());
        auto start = [&](size_t i) {
            CURL *easy = curl_easy_init();
            // A local string is enough because libcurl copies the URL when the option is set.
            std::string url = cdn.server.Url("/1.0/v1/" + cdn.names[i]);
            files[i] = std::fopen((persistent.Path() / cdn.names[i]).c_str(), "wb");
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, files[i]);
            // The index itself is stored in the pointer-sized private field, not an address; the
            // completion code below casts it back.
            curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void *>(i));
            curl_multi_add_handle(multi, easy);
        };
        // Fills the window with the first 8 transfers. After that each completion starts one more,
        // so 8 stay in flight until the names run out.
        for (; next < cdn.names.size() && next < Concurrent; ++next) start(next);
        size_t finished = 0;
        while (finished < cdn.names.size()) {
            curl_multi_perform(multi, &running);
            // Sleeps until a socket is active, for at most 5 ms, so the loop does not spin.
            curl_multi_poll(multi, nullptr, 0, 5, nullptr);
            int left = 0;
            // Several transfers may have ended in one perform call, so the queue is drained before
            // polling again.
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                void *index = nullptr;
                curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &index);
                // Closing also flushes what stdio still buffers. Without it the hash pass below
                // could read an incomplete file.
                std::fclose(files[reinterpret_cast<size_t>(index)]);
                curl_multi_remove_handle(multi, message->easy_handle);
                curl_easy_cleanup(message->easy_handle);
                ++finished;
                if (next < cdn.names.size()) start(next++);
            }
        }
        // The hashes are part of the timed work and run one after another on this thread, once all
        // downloads are done.
        for (const auto &name : cdn.names) benchmark::DoNotOptimize(HashFile(persistent.Path() / name));
    }
    curl_multi_cleanup(multi);
    state.SetBytesProcessed(state.iterations() * cdn.bytes);
}
BENCHMARK(BM_FirstStage_Baseline)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The repeated start: every file present and current, so the stage is the hash pass.
void BM_RepeatStart(benchmark::State &state) {
    auto &cdn = TheCdn(500);
    test::TempDir persistent;
    double longest = 0;
    // The untimed first run downloads the files. The folder is not cleared afterwards, so the
    // timed runs find everything current.
    if (!RunFirstStage(cdn, persistent.Path().string(), longest)) state.SkipWithError("the first run failed");
    // The download run has raised the maximum; without this reset its longest frame could be
    // reported for the hash pass.
    longest = 0;
    for (auto _ : state)
        if (!RunFirstStage(cdn, persistent.Path().string(), longest)) state.SkipWithError("the stage failed");
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_RepeatStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Hashes every file of the 500 with OpenSSL on `threads` threads.
void HashAll(benchmark::State &state, int threads) {
    auto &cdn = TheCdn(500);
    test::TempDir persistent;
    double longest = 0;
    // The stage itself places the files, so this hashes the same folder that BM_RepeatStart
    // checks.
    if (!RunFirstStage(cdn, persistent.Path().string(), longest)) state.SkipWithError("the first run failed");
    for (auto _ : state) {
        // A fresh counter and fresh threads per iteration, so the cost of starting and joining the
        // threads is part of the time.
        std::atomic<size_t> next{0};
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&] {
                // The atomic increment hands each index to one thread, and a thread takes the next
                // file as soon as it is free, which evens out large and small ones. Every thread
                // overshoots once before stopping: 500 files on 8 threads leave the counter at
                // 508.
                for (size_t i; (i = next.fetch_add(1)) < cdn.names.size();)
                    benchmark::DoNotOptimize(HashFile(persistent.Path() / cdn.names[i]));
            });
        // The workers hold references to the counter and the other locals, so they must end before
        // this iteration's scope does.
        for (auto &thread : pool) thread.join();
    }
}

void BM_RepeatStart_Baseline(benchmark::State &state) { HashAll(state, 8); }
BENCHMARK(BM_RepeatStart_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_RepeatStart_Reference(benchmark::State &state) { HashAll(state, 1); }
BENCHMARK(BM_RepeatStart_Reference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// ---- the catalog scan

constexpr int ScanKeys = 10000, ScanBundles = 2000;

// A catalog whose keys each need two of the bundles (one in ten of them in pack 1), all remote.
std::string ScanCatalog() {
    std::string bundles, entries;
    for (int b = 0; b < ScanBundles; ++b) {
        // Bundles 0, 10, 20 and so on carry the pack suffix, 200 of the 2000.
        std::string name = "b" + std::to_string(b) + (b % 10 == 0 ? "_loadondemand_1" : "") + ".bundle";
        bundles += std::string(b ? "," : "") + R"({"name": ")" + name + R"(", "id": "http://127.0.0.1:9/addressable/)" +
                   name + R"(", "size": 1000, "hash": "0123456789abcdef0123456789abcdef"})";
    }
    // Must build the same names as the loop above, or the entries would refer to bundles the
    // catalog does not have.
    auto bundle = [](int b) { return "b" + std::to_string(b) + (b % 10 == 0 ? "_loadondemand_1" : "") + ".bundle"; };
    // Key k needs bundles k and 7k + 1, both modulo 2000, which never coincide. Key 3 needs b3 and
    // b22; key 7 needs b7 and b50_loadondemand_1. A pack bundle is involved when k ends in 0 or 7,
    // so 2000 of the 10,000 keys touch the pack.
    for (int k = 0; k < ScanKeys; ++k)
        entries += std::string(k ? "," : "") + R"({"key": "Assets/k)" + std::to_string(k) +
                   R"(.txt", "id": "a", "type": "TextAsset", "bundles": [")" + bundle(k % ScanBundles) + R"(", ")" +
                   bundle((k * 7 + 1) % ScanBundles) + R"("]})";
    return R"({"version": 1, "bundles": [)" + bundles + R"(], "entries": [)" + entries + "]}";
}

// The catalogs loaded, the boot's redirect installed, the cache folder empty.
void SetUpScan(const test::TempDir &persistent) {
    ResetForTests();
    LogConsole::SetStderr(false);
    Application::SetPersistentDataPath(persistent.Path().string());
    CatalogPaths::Set("Persistent", persistent.Path().string());
    // Built once and shared by the scan and its baseline, so both work on identical catalogs.
    static const std::string text = ScanCatalog();
    std::string error;
    auto file = CatalogFile::Parse(text, "scan", &error);
    CatalogSystem::AddResourceLocator(std::make_shared<ResourceLocator>("scan", *file));
    HotUpdateManager::SetHost("http://127.0.0.1:9/1.0/h1");
    HotUpdateManager::Instance()->LoadLocalBundle({});
}

void BM_CatalogScan(benchmark::State &state) {
    test::TempDir persistent;
    SetUpScan(persistent);
    // The background scan in fast mode is the catalog stage's scan, run whole on the frame after
    // it starts: two frame steps per scan.
    LoadOnDemandManager::SetInitFastMode();
    for (auto _ : state) {
        LoadOnDemandManager::SingleInit();
        Engine::Step(1.0f / 60);
        Engine::Step(1.0f / 60);
    }
    // Checked after the timing, so that a scan which did nothing is reported as an error and not
    // as a fast result.
    if (!LoadOnDemandManager::GetOnDemandById(1)) state.SkipWithError("the scan filed no pack");
}
BENCHMARK(BM_CatalogScan)->Unit(benchmark::kMillisecond);

void BM_CatalogScan_Baseline(benchmark::State &state) {
    test::TempDir persistent;
    SetUpScan(persistent);
    std::vector<LocationPtr> locations, found;
    // All locations are collected up front, so the timed loop below holds the download-size pass
    // alone. A bundle needed by several keys is reached through each of them.
    for (const auto &locator : CatalogSystem::ResourceLocators())
        for (const auto &key : locator->Keys())
            if (locator->Locate(key, std::nullopt, found)) locations.insert(locations.end(), found.begin(), found.end());
    for (auto _ : state) benchmark::DoNotOptimize(CatalogSystem::GetDownloadSize(locations));
}
BENCHMARK(BM_CatalogScan_Baseline)->Unit(benchmark::kMillisecond);

// ---- an on-demand pack download

constexpr int PackBundles = 200;
// 512,000 bytes per bundle, so the 200 bundles make 102,400,000 bytes.
constexpr size_t PackBundleBytes = 500 * 1024;
// Has to match the batch size that BM_OnDemandDownload gets from its request limit, or the
// baseline would download with a different parallelism.
constexpr int PackBatch = 6;

// A catalog of 200 bundles, all in pack 1, with one key for each. The bundle ids contain the
// running server's own address, so the catalog text belongs to this one instance.
struct PackCdn {
    test::TempDir root;
    test::LoopbackServer server;
    std::vector<std::string> names;
    std::string catalog;

    PackCdn() {
        std::string bundles, entries;
        for (int b = 0; b < PackBundles; ++b) {
            std::string name = "pack_" + std::to_string(b) + "_loadondemand_1.bundle";
            std::string body(PackBundleBytes, '\0');
            // Every 61st byte is set to the low byte of b + k. In bundle 3, offset 0 holds 3 and
            // offset 61 holds 64. Since b stays below 256, the first byte alone makes every body,
            // and so every hash, different.
            for (size_t k = 0; k < body.size(); k += 61) body[k] = static_cast<char>(b + k);
            test::WriteFile(root / "addressable" / name, body);
            names.push_back(name);
            // Size and hash come from the body just written, so they agree with what the server
            // delivers.
            bundles += std::string(b ? "," : "") + R"({"name": ")" + name + R"(", "id": ")" +
                       server.Url("/addressable/" + name) + R"(", "size": )" + std::to_string(body.size()) +
                       R"(, "hash": ")" + Md5::Hex(body) + R"("})";
            entries += std::string(b ? "," : "") + R"({"key": "Pack/a)" + std::to_string(b) +
                       R"(", "id": "a", "type": "TextAsset", "bundles": [")" + name + R"("]})";
        }
        catalog = R"({"version": 1, "bundles": [)" + bundles + R"(], "entries": [)" + entries + "]}";
        server.ServeFolder(root.Path());
    }
};

PackCdn &ThePackCdn() {
    // Created on first use and kept for the process, so the pack download and its baseline fetch
    // the same files.
    static auto *cdn = new PackCdn();
    return *cdn;
}

void BM_OnDemandDownload(benchmark::State &state) {
    auto &cdn = ThePackCdn();
    test::TempDir persistent;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty folder and reset state make each iteration download the whole pack; all of
        // this, the scan included, runs with the clock paused.
        fs::remove_all(persistent.Path());
        fs::create_directories(persistent.Path());
        ResetForTests();
        LogConsole::SetStderr(false);
        Application::SetPersistentDataPath(persistent.Path().string());
        CatalogPaths::Set("Persistent", persistent.Path().string());
        std::string error;
        auto file = CatalogFile::Parse(cdn.catalog, "pack", &error);
        CatalogSystem::AddResourceLocator(std::make_shared<ResourceLocator>("pack", *file));
        WebRequestQueue::SetMaxConcurrentRequests(8); // batches of six
        HotUpdateManager::Instance();
        LoadOnDemandManager::SetInitFastMode();
        // The scan is what files the bundles under pack 1, so it must have finished before the
        // download by id starts.
        LoadOnDemandManager::SingleInit();
        while (!LoadOnDemandManager::SingleInitIsFinished()) Engine::Step(1.0f / 60);
        state.ResumeTiming();
        bool done = false, ok = false;
        // The callback writes to locals by reference, which stay alive because the loop below does
        // not leave before `done` is set. `done` is set on any outcome, so a failed download ends
        // the loop too, and `ok` tells the two apart.
        LoadOnDemandManager::DownloadOnDemandById(1, [&](LoadOnDemand &pack) {
            done = true;
            ok = pack.state == LoadOnDemand::State::DownloadSuccess;
        });
        while (!done) {
            WebClient::Wait(5);
            Engine::Step(1.0f / 60);
        }
        if (!ok) state.SkipWithError("the pack download failed");
    }
    state.SetBytesProcessed(state.iterations() * int64_t(PackBundles * PackBundleBytes));
}
BENCHMARK(BM_OnDemandDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Covers transfer and file writing alone; unlike BM_FirstStage_Baseline it does not hash the
// files.
void BM_OnDemandDownload_Baseline(benchmark::State &state) {
    auto &cdn = ThePackCdn();
    test::TempDir folder;
    CURLM *multi = curl_multi_init();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(folder.Path());
        fs::create_directories(folder.Path());
        state.ResumeTiming();
        for (size_t first = 0; first < cdn.names.size(); first += PackBatch) {
            // The last batch is cut to what is left: 200 bundles in sixes give 33 full batches and
            // one of 2.
            size_t last = std::min(first + PackBatch, cdn.names.size());
            std::vector<FILE *> files;
            for (size_t i = first; i < last; ++i) {
                CURL *easy = curl_easy_init();
                std::string url = cdn.server.Url("/addressable/" + cdn.names[i]);
                files.push_back(std::fopen((folder.Path() / cdn.names[i]).c_str(), "wb"));
                curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
                curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteToFile);
                curl_easy_setopt(easy, CURLOPT_WRITEDATA, files.back());
                curl_multi_add_handle(multi, easy);
            }
            size_t finished = 0;
            int running = 0;
            // Completions are counted and not refilled, so the next batch waits for all of this
            // one.
            while (finished < files.size()) {
                curl_multi_perform(multi, &running);
                curl_multi_poll(multi, nullptr, 0, 5, nullptr);
                int left = 0;
                while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                    if (message->msg != CURLMSG_DONE) continue;
                    curl_multi_remove_handle(multi, message->easy_handle);
                    curl_easy_cleanup(message->easy_handle);
                    ++finished;
                }
            }
            // Closed together after the batch, when no transfer can write to them any more. That
            // is why no index is stored per transfer here. The flush is part of the timed work.
            for (FILE *f : files) std::fclose(f);
        }
    }
    curl_multi_cleanup(multi);
    state.SetBytesProcessed(state.iterations() * int64_t(PackBundles * PackBundleBytes));
}
BENCHMARK(BM_OnDemandDownload_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
