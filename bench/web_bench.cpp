// The web layer against bare libcurl: 200 files of 256 KB from the loopback server with 8
// transfers at once, frames stepped as fast as possible; and MD5 of a 64 MB file against a bare
// OpenSSL EVP loop over the same file.
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/formats/md5.h"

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

// Both pairs time our code and a bare library loop over identical input. Server() and HashFile()
// build that input once, on first use, and the benchmarks call them before their timing loops, so
// the set-up is not measured. Each download iteration fetches all 200 files and compares the total
// byte count, so a run that lost data is reported as an error instead of as a fast result. The
// hash pair starts from a file path each time, so opening and reading the file count towards the
// result.
constexpr int FileCount = 200;
constexpr size_t FileSize = 256 * 1024;
constexpr int Concurrent = 8;

// The server is created on the first call and never deleted, so both download benchmarks share it
// and no destructor runs for it at exit. All 200 routes serve the same body.
zemra::test::LoopbackServer &Server() {
    static auto *server = [] {
        auto *s = new zemra::test::LoopbackServer();
        std::string body(FileSize, '\0');
        // The cast keeps the low 8 bits, so the pattern repeats every 256 bytes: i = 9 gives 279,
        // stored as 23.
        for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 31);
        for (int i = 0; i < FileCount; ++i) s->Route("/f" + std::to_string(i), zemra::test::ServedResponse::Body(body));
        return s;
    }();
    return *server;
}

void BM_WebDownload(benchmark::State &state) {
    auto &server = Server();
    // Matches the number of easy handles in the baseline; changing one without the other would
    // make the ratio meaningless.
    zemra::WebClient::SetMaxConcurrent(Concurrent);
    for (auto _ : state) {
        std::vector<std::shared_ptr<zemra::WebRequest>> requests;
        int done = 0;
        int64_t bytes = 0;
        for (int i = 0; i < FileCount; ++i) {
            auto request = zemra::WebRequest::Get(server.Url("/f" + std::to_string(i)));
            // The callback captures this iteration's locals by reference. That holds because the
            // iteration does not go on until `done` has reached FileCount. It is set before Send()
            // so that no completion can be missed.
            request->SetCompleted([&](zemra::WebRequest &r) {
                ++done;
                bytes += static_cast<int64_t>(r.Data().size());
            });
            request->Send();
            requests.push_back(std::move(request));
        }
        while (done < FileCount) zemra::Engine::Step(1.0f / 60);
        // The expected total is 200 * 262,144 = 52,428,800 bytes.
        if (bytes != static_cast<int64_t>(FileCount * FileSize)) state.SkipWithError("short download");
    }
    state.SetBytesProcessed(state.iterations() * FileCount * static_cast<int64_t>(FileSize));
}
// Wall-clock time is used because a download is partly waiting, which the CPU time of this thread
// would leave out.
BENCHMARK(BM_WebDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5);

// libcurl's write callback, called repeatedly as pieces of a body arrive. Returning anything other
// than size * count would make libcurl abort the transfer.
size_t Collect(char *data, size_t size, size_t count, void *user) {
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

// The multi handle and its eight easy handles outlive the iterations, so connections can be reused
// from one file and one iteration to the next.
void BM_WebDownload_Baseline(benchmark::State &state) {
    auto &server = Server();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURLM *multi = curl_multi_init();
    std::vector<std::string> urls;
    for (int i = 0; i < FileCount; ++i) urls.push_back(server.Url("/f" + std::to_string(i)));
    std::vector<CURL *> handles;
    for (int i = 0; i < Concurrent; ++i) handles.push_back(curl_easy_init());
    for (auto _ : state) {
        // Sized in full up front and never resized, since libcurl holds pointers to the elements
        // while transfers run.
        std::vector<std::string> bodies(FileCount);
        int next = 0, done = 0, running = 0;
        auto add = [&](CURL *easy) {
            // Clears the options of the previous transfer but keeps live connections, so each
            // option has to be set again below.
            curl_easy_reset(easy);
            bodies[next].reserve(FileSize);
            curl_easy_setopt(easy, CURLOPT_URL, urls[next].c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Collect);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, &bodies[next]);
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
            curl_multi_add_handle(multi, easy);
            ++next;
            ++running;
        };
        while (next < Concurrent) add(handles[next]);
        // curl_multi_perform does not block and nothing here waits for socket activity, so this
        // loop spins until all files are counted.
        while (done < FileCount) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int left = 0;
            while (CURLMsg *message = curl_multi_info_read(multi, &left)) {
                if (message->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(multi, message->easy_handle);
                ++done;
                --running;
                // The finished handle takes the next file, as a tuned client would.
                if (next < FileCount) add(message->easy_handle);
            }
        }
        // CURLMSG_DONE is reported for failed transfers too, so `done` alone does not prove
        // success; the summed length does.
        size_t bytes = 0;
        for (const auto &body : bodies) bytes += body.size();
        if (bytes != FileCount * FileSize) state.SkipWithError("short download");
    }
    curl_multi_cleanup(multi);
    for (CURL *easy : handles) curl_easy_cleanup(easy);
    state.SetBytesProcessed(state.iterations() * FileCount * static_cast<int64_t>(FileSize));
}
BENCHMARK(BM_WebDownload_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.5);

constexpr size_t HashFileSize = size_t{64} << 20;

// `dir` must be initialised before `path`, whose initialiser uses it. The 64 MB file is written on
// the first call and shared by both hash benchmarks.
const std::filesystem::path &HashFile() {
    static zemra::test::TempDir *dir = new zemra::test::TempDir();
    static std::filesystem::path path = [] {
        std::string bytes(HashFileSize, '\0');
        // Multiplying and then dropping 13 bits varies the bytes: i = 1 gives 0xBB and i = 2 gives
        // 0x77.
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
    // Allocated once outside the loop. At 262,144 bytes per read, the file takes 256 full reads.
    std::vector<unsigned char> buffer(1 << 18);
    for (auto _ : state) {
        FILE *file = std::fopen(path.c_str(), "rb");
        // A fresh context for each iteration, so no state carries over from the previous digest.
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
