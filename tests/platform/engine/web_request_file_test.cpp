// Bodies written to files, and file:// URLs and plain paths read by the web layer itself.
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/web_client.h"
#include "zemra/platform/engine/web_request.h"
#include "zemra/platform/formats/md5.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace zemra {
namespace {

using test::FilesIn;
using test::LoopbackServer;
using test::ServedResponse;
using test::StepUntil;

// Steps the engine until the request is done, but does not commit: the target does not exist yet,
// and the caller decides whether to commit, discard or simply drop the request.
std::shared_ptr<WebRequest> FetchTo(const std::string &url, const std::filesystem::path &target) {
    auto request = WebRequest::Get(url);
    request->SetDownloadFile(target);
    request->Send();
    EXPECT_TRUE(StepUntil([&] { return request->IsDone(); })) << url;
    return request;
}

// Makes content that is the same on every run and varies from byte to byte, so lost or reordered
// chunks would show up in a comparison. Byte 1 is 7919 >> 3 = 989, cut to its low eight bits, 221.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

TEST(WebRequestTest, FileBodyIsHashedAndAppearsOnlyOnCommit) {
    LoopbackServer server;
    std::string body = Pattern(300000);
    server.Route("/big.bin", ServedResponse::Body(body));
    test::TempDir dir;
    auto request = FetchTo(server.Url("/big.bin"), dir / "big.bin");
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Data(), ""); // not kept in memory
    EXPECT_EQ(request->DownloadedBytes(), 300000);
    EXPECT_EQ(request->FileMd5(), Md5::Hex(body));
    EXPECT_FALSE(std::filesystem::exists(dir / "big.bin"));
    ASSERT_EQ(FilesIn(dir.Path()).size(), 1u); // the temporary file beside the target
    EXPECT_TRUE(request->HasPendingFile());
    // A file that appears at the target between download and commit does not block the commit; its
    // content is replaced.
    test::WriteFile(dir / "big.bin", "old content"); // replaced
    ASSERT_TRUE(request->CommitFile());
    EXPECT_EQ(test::ReadFile(dir / "big.bin"), body);
    EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"big.bin"});
    std::string error;
    // The temporary file was used up by the first commit, so a second has nothing to move and must
    // give a reason.
    EXPECT_FALSE(request->CommitFile(&error)); // once
    EXPECT_FALSE(error.empty());
}

TEST(WebRequestTest, UncommittedFileBodiesLeaveNothing) {
    LoopbackServer server;
    server.Route("/f", ServedResponse::Body("content"));
    test::TempDir dir;
    auto discarded = FetchTo(server.Url("/f"), dir / "a");
    discarded->DiscardFile();
    EXPECT_FALSE(discarded->CommitFile());
    auto disposed = FetchTo(server.Url("/f"), dir / "b");
    disposed->Dispose();
    // The returned pointer is not kept, so the request is released at the end of the statement and
    // has to remove its temporary file by itself.
    FetchTo(server.Url("/f"), dir / "c"); // dropped at once
    EXPECT_TRUE(FilesIn(dir.Path()).empty());
}

TEST(WebRequestTest, FailedFileBodiesLeaveNoFile) {
    LoopbackServer server;
    server.Route("/404", ServedResponse::Body("missing", 404));
    // The response is cut after 5000 of its 100000 bytes, so a partial body has already arrived
    // when the request fails.
    server.Route("/cut", ServedResponse::Body(Pattern(100000)).CutAfter(5000));
    test::TempDir dir;
    test::WriteFile(dir / "plain-file", "x");
    // The first two cases fail on the server's side, the last two because of the target: its
    // folder does not exist, or the supposed folder is a regular file.
    struct Case {
        std::string url;
        std::filesystem::path target;
        std::string errorStart;
    } cases[] = {
        {server.Url("/404"), dir / "out", "HTTP/1.1 404 Not Found"},
        {server.Url("/cut"), dir / "out", "Received an incomplete response body"},
        {server.Url("/404"), dir / "no-such-folder" / "out",
         "Cannot write file " + (dir / "no-such-folder" / "out").string()},
        {server.Url("/404"), dir / "plain-file" / "out", "Cannot write file " + (dir / "plain-file" / "out").string()},
    };
    for (const auto &c : cases) {
        auto request = FetchTo(c.url, c.target);
        EXPECT_TRUE(request->IsHttpError() || request->IsNetworkError()) << c.target;
        // rfind with position 0 matches only at the start, so this is a prefix test that allows
        // further detail after the expected text.
        EXPECT_EQ(request->Error().rfind(c.errorStart, 0), 0u) << request->Error();
        EXPECT_FALSE(request->CommitFile());
        // Checked after every case, so a leftover is tied to the request that caused it. The one
        // permitted entry is the file written above.
        EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{"plain-file"});
    }
    // The folder problems are found without contacting the server.
    EXPECT_EQ(server.RequestCount(), 2);
}

TEST(WebRequestTest, AWriteThatFailsMidTransferStopsItAndLeavesNothing) {
    // 400 KB fails in a piece written while the transfer runs; 100 KB in the last piece, written
    // once the transfer has ended.
    for (size_t size : {400000, 100000}) {
        LoopbackServer server;
        server.Route("/big", ServedResponse::Body(Pattern(size)));
        test::TempDir dir;
        // Files of this process may not grow past 64 KB (each test runs in its own process).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        auto request = FetchTo(server.Url("/big"), dir / "big");
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_TRUE(request->IsNetworkError()) << size;
        EXPECT_EQ(request->Error(), "Cannot write file " + (dir / "big").string() + ": File too large") << size;
        EXPECT_FALSE(request->CommitFile());
        EXPECT_TRUE(FilesIn(dir.Path()).empty()) << size;
    }
}

TEST(WebRequestTest, ReadsFileUrlsAndPlainPathsInChunksOnLaterFrames) {
    test::TempDir dir;
    std::string bytes = Pattern(10000);
    test::WriteFile(dir / "pack" / "data.bin", bytes);
    std::string path = (dir / "pack" / "data.bin").string();
    // All four spellings have to reach the same file: a bare path, a file URL, one with an extra
    // slash, and one with the scheme in capitals.
    for (std::string url : {path, "file://" + path, "file:///" + path, "FILE://" + path}) {
        // At 4096 bytes a step, 10000 bytes take three steps: 4096, 4096 and 1808. After the
        // first, progress is 4096 / 10000 = 0.4096.
        WebClient::SetFileChunkSize(4096);
        auto request = WebRequest::Get(url);
        request->Send();
        EXPECT_FALSE(request->IsDone());
        Engine::Step(0.016f);
        EXPECT_FALSE(request->IsDone()) << url;
        EXPECT_NEAR(request->DownloadProgress(), 0.4096f, 1e-4);
        Engine::Step(0.016f);
        Engine::Step(0.016f);
        ASSERT_TRUE(request->IsDone()) << url;
        // No HTTP exchange takes place, so the response code stays 0 even on success; Error and
        // IsNetworkError tell the outcome.
        EXPECT_EQ(request->ResponseCode(), 0);
        EXPECT_EQ(request->Error(), "");
        EXPECT_FALSE(request->IsNetworkError());
        EXPECT_EQ(request->Data(), bytes);
    }
}

TEST(WebRequestTest, CopiesAFileIntoATargetFile) {
    test::TempDir dir;
    test::WriteFile(dir / "package" / "core.bytes", "code");
    // The target folder has to exist beforehand, because a download into an absent folder is
    // refused.
    std::filesystem::create_directories(dir / "persistent");
    auto request = WebRequest::Get("file://" + (dir / "package" / "core.bytes").string());
    request->SetDownloadFile(dir / "persistent" / "core.bytes");
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    // A local copy goes through the same hashing and commit steps as a body from a server.
    EXPECT_EQ(request->FileMd5(), Md5::Hex("code"));
    ASSERT_TRUE(request->CommitFile());
    EXPECT_EQ(test::ReadFile(dir / "persistent" / "core.bytes"), "code");
}

TEST(WebRequestTest, MissingFilesAndUnknownSchemesFailOnTheNextFrame) {
    test::TempDir dir;
    std::string missing = (dir / "missing.json").string();
    // Covers an absent file as path and as URL, a folder where a file is expected, and a scheme
    // that is not supported.
    struct Case {
        std::string url, error;
    } cases[] = {
        {missing, "File not found: " + missing},
        {"file://" + missing, "File not found: " + missing},
        {dir.Path().string(), "Cannot read file " + dir.Path().string() + ": not a regular file"},
        {"ftp://127.0.0.1/x", "Unsupported protocol: ftp"},
    };
    for (const auto &c : cases) {
        auto request = WebRequest::Get(c.url);
        bool called = false;
        request->SetCompleted([&](WebRequest &r) {
            called = true;
            EXPECT_EQ(r.Error(), c.error);
        });
        request->Send();
        // Even a failure that could be known at once is not reported inside Send, so callers can
        // finish their own setup before the callback runs.
        EXPECT_FALSE(called);
        Engine::Step(0.016f);
        EXPECT_TRUE(called) << c.url;
        EXPECT_TRUE(request->IsNetworkError());
        EXPECT_EQ(request->ResponseCode(), 0);
    }
}

TEST(WebRequestTest, CompletionsOfOneFrameArriveInSendOrder) {
    test::TempDir dir;
    std::vector<std::string> order;
    std::vector<std::shared_ptr<WebRequest>> requests;
    // The names are not in alphabetical order and one has no file behind it, so neither sorting by
    // name nor handling failures separately from successes would give the expected sequence.
    for (std::string name : {"c", "a", "missing", "b"}) {
        if (name != "missing") test::WriteFile(dir / name, name);
        requests.push_back(WebRequest::Get((dir / name).string()));
        // The name is captured by value because the loop variable is gone by the time the callback
        // runs; the shared list is captured by reference.
        requests.back()->SetCompleted([&order, name](WebRequest &) { order.push_back(name); });
        requests.back()->Send();
    }
    Engine::Step(0.016f);
    EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "missing", "b"}));
}

} // namespace
} // namespace zemra
