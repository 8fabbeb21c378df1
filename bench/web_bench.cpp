// The web layer against bare libcurl: 200 files of 256 KB from the loopback server with 8
// transfers at once, frames stepped as fast as possible; and MD5 of a 64 MB file against a bare
// OpenSSL EVP loop over the same file.
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/formats/md5.h"

#include "curl_transfers.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One iteration moves FileCount * FileSize = 200 * 262,144 = 52,428,800 bytes. Both download
// benchmarks check that total and report it as their throughput.
constexpr int FileCount = 200;
constexpr size_t FileSize = 256 * 1024;
constexpr int Concurrent = 8;

// Starts on the first call and then serves both download benchmarks, so they fetch the same bodies
// from the same server. The pointer is never deleted, so no destructor runs at exit.
zemra::test::LoopbackServer &Server() {
    static auto *server = [] {
        auto *s = new zemra::test::LoopbackServer();
        std::string body(FileSize, '\0');
        // The cast keeps the low 8 bits of i * 31, so the pattern repeats every 256 bytes: 0, 31,
        // 62 and so on.
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31);
        for (int i = 0; i < FileCount; ++i) s->Route("/f" + std::to_string(i), zemra::test::ServedResponse::Body(body));
        return s;
    }();
    return *server;
}

void BM_WebDownload(benchmark::State &state) {
    auto &server = Server();
    zemra::WebClient::SetMaxConcurrent(Concurrent);
    for (auto _ : state) {
        std::vector<std::shared_ptr<zemra::WebRequest>> requests;
        int done = 0;
        int64_t bytes = 0;
        for (int i = 0; i < FileCount; ++i) {
            auto request = zemra::WebRequest::Get(server.Url("/f" + std::to_string(i)));
            // The callback holds references to this iteration's done and bytes, so the iteration
            // must not end before all 200 requests have completed; the stepping loop below ensures
            // that.
            request->SetCompleted([&](zemra::WebRequest &r) {
                ++done;
                bytes += static_cast<int64_t>(r.Data().size());
            });
            request->Send();
            requests.push_back(std::move(request));
        }
        while (done < FileCount) zemra::Engine::Step(1.0f / 60);
        // A completion counts whatever its size, so the byte total is what exposes a failed or
        // truncated transfer.
        if (bytes != static_cast<int64_t>(FileCount * FileSize)) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * FileCount * static_cast<int64_t>(FileSize));
}
// Wall-clock time, because much of a download is spent waiting on sockets, which CPU time would
// leave out.
BENCHMARK(BM_WebDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5);

void BM_WebDownload_Baseline(benchmark::State &state) {
    auto &server = Server();
    std::vector<std::string> urls;
    for (int i = 0; i < FileCount; ++i) urls.push_back(server.Url("/f" + std::to_string(i)));
    // Built once outside the timed loop with the same limit of 8 that BM_WebDownload gives
    // WebClient.
    zemra::bench::CurlTransfers transfers(Concurrent);
    for (auto _ : state) {
        // Sized up front and never resized, so the &bodies[i] handed to curl stays valid until the
        // run ends.
        std::vector<std::string> bodies(FileCount);
        transfers.Run(FileCount, [&](CURL *easy, int i) {
            bodies[i].reserve(FileSize);
            curl_easy_setopt(easy, CURLOPT_URL, urls[i].c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &zemra::bench::CurlTransfers::AppendTo);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[i]);
        });
        size_t bytes = 0;
        for (const auto &body : bodies) bytes += body.size();
        if (bytes != FileCount * FileSize) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * FileCount * static_cast<int64_t>(FileSize));
}
BENCHMARK(BM_WebDownload_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5);

constexpr size_t HashFileSize = size_t{64} << 20;

// The first call writes the file and later calls return the same path. Both benchmarks call it
// before their loops, so creating the file is not timed.
const std::filesystem::path &HashFile() {
    static zemra::test::TempDir *dir = new zemra::test::TempDir();
    static std::filesystem::path path = [] {
        std::string bytes(HashFileSize, '\0');
        // Takes bits 13 to 20 of the product: i = 1 gives 2654435761 >> 13 = 324027, whose low
        // byte is 187.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        auto p = dir->Path() / "big.bin";
        zemra::test::WriteFile(p, bytes);
        return p;
    }();
    return path;
}

void BM_Md5File(benchmark::State &state) {
    const auto &path = HashFile();
    for (auto _ : state) benchmark::DoNotOptimize(zemra::Md5::FileHex(path));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(HashFileSize));
}
BENCHMARK(BM_Md5File)->Unit(benchmark::kMillisecond)->MinTime(1.5);

void BM_Md5File_Baseline(benchmark::State &state) {
    const auto &path = HashFile();
    // 256 KiB, allocated once for all iterations; the 64 MiB file takes 256 full reads, and the
    // next one returns 0 and ends the loop.
    std::vector<unsigned char> buffer(1 << 18);
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "rb");
        // A digest context is made and freed for each pass, so its cost is part of the measured
        // time.
        EVP_MD_CTX *ctx = EVP_MD_CTX_new();
        EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
        size_t n;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) EVP_DigestUpdate(ctx, buffer.data(), n);
        unsigned char digest[16];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx, digest, &length);
        EVP_MD_CTX_free(ctx);
        std::fclose(file);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(HashFileSize));
}
BENCHMARK(BM_Md5File_Baseline)->Unit(benchmark::kMillisecond)->MinTime(1.5);

} // namespace
