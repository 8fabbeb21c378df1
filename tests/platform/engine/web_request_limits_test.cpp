// Limits that keep a hostile or broken server from holding memory, disk or time: the body size
// and the minimum rate.
#include "zemra/platform/engine/web_request.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::LoopbackServer;
using test::ServedResponse;
using test::StepUntil;

constexpr int64_t Limit = 64 * 1024;

TEST(WebRequestTest, ABodyPastItsLimitFailsWithoutGrowingPastIt) {
    LoopbackServer server;
    server.Route("/endless", ServedResponse::Endless(4096));
    server.Route("/huge", ServedResponse::Endless(4096).ContentLength(size_t{100} << 30));
    server.Route("/exact", ServedResponse::Body(std::string(Limit, 'x')));
    test::TempDir dir;
    struct Case {
        const char *path;
        bool toFile;
        int64_t maxReceived; // bytes taken before the failure
    } cases[] = {
        {"/endless", false, Limit},
        {"/endless", true, Limit},
        {"/huge", false, 0}, // refused on its declared length, before any body byte
        {"/huge", true, 0},
    };
    for (const auto &c : cases) {
        auto request = WebRequest::Get(server.Url(c.path));
        request->SetMaxBodyBytes(Limit);
        if (c.toFile) request->SetDownloadFile(dir / "body.bin");
        request->Send();
        ASSERT_TRUE(StepUntil([&] { return request->IsDone(); })) << c.path;
        EXPECT_EQ(request->Error(), server.Url(c.path) + ": body larger than 65536 bytes") << c.path;
        EXPECT_TRUE(request->IsNetworkError()) << c.path;
        EXPECT_LE(request->DownloadedBytes(), c.maxReceived) << c.path;
        EXPECT_LE(static_cast<int64_t>(request->Data().size()), c.maxReceived) << c.path;
        EXPECT_FALSE(request->CommitFile()) << c.path;
        EXPECT_TRUE(test::FilesIn(dir.Path()).empty()) << c.path; // the temporary file is gone
    }
    // Exactly the limit is fine.
    auto exact = WebRequest::Get(server.Url("/exact"));
    exact->SetMaxBodyBytes(Limit);
    exact->Send();
    ASSERT_TRUE(StepUntil([&] { return exact->IsDone(); }));
    EXPECT_EQ(exact->Error(), "");
    EXPECT_EQ(exact->DownloadedBytes(), Limit);
}

TEST(WebRequestTest, AFileReadPastTheLimitFails) {
    test::TempDir dir;
    test::WriteFile(dir / "big.bin", std::string(Limit + 1, 'x'));
    auto request = WebRequest::Get("file://" + (dir / "big.bin").string());
    request->SetMaxBodyBytes(Limit);
    request->Send();
    ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }));
    EXPECT_EQ(request->Error(), request->Url() + ": body larger than 65536 bytes");
    EXPECT_EQ(request->DownloadedBytes(), 0);
}

TEST(WebRequestTest, ADripFeedUnderTheMinimumRateFails) {
    LoopbackServer server;
    // One byte every 0.2 s: never silent for long, but far under 100 bytes a second.
    server.Route("/drip", ServedResponse::Endless(1, 0.2));
    server.Route("/silent", ServedResponse::Body("late").Delay(5));
    for (const char *path : {"/drip", "/silent"}) {
        auto request = WebRequest::Get(server.Url(path));
        request->SetLowSpeedLimit(100, 1);
        request->Send();
        ASSERT_TRUE(StepUntil([&] { return request->IsDone(); }, 10)) << path;
        EXPECT_EQ(request->Error(), "stalled: under 100 bytes in 1 s") << path;
        EXPECT_TRUE(request->IsNetworkError()) << path;
    }
}

} // namespace
} // namespace zemra
