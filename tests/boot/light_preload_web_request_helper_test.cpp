/*
 * Checks a preload cache keyed by URL against a loopback HTTP server, whose request counts show
 * what was really fetched. PreLoad fills the cache, GetAsync hands out the cached request or
 * starts one, and Dispose drops the entry together with its request. The calls are static, so
 * everyone asking for the same URL shares one request. Frames are stepped through Done before a
 * body is read.
 */
#include "zemra/boot/light_preload_web_request_helper.h"

#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "support/web_steps.h"
#include "zemra/platform/engine/log_console.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

class LightPreloadWebRequestHelperTest : public testing::Test {
protected:
    void SetUp() override { _server.Route("/a", test::ServedResponse::Body("alpha")); }
    // Steps frames until the request is done and passes it back, so a call can be wrapped inline.
    // A timeout records a failure but still returns the request.
    std::shared_ptr<WebRequest> Done(const std::shared_ptr<WebRequest> &request) {
        EXPECT_TRUE(test::StepUntil([&] { return request->IsDone(); }));
        return request;
    }
    test::LoopbackServer _server;
    LogCapture _log;
    // Built from _server, so it must stay declared after it: members are initialised in
    // declaration order.
    const std::string _url = _server.Url("/a");
};

TEST_F(LightPreloadWebRequestHelperTest, APreloadStartsOnceAndIsPickedUpByItsUrl) {
    LightPreloadWebRequestHelper::PreLoad(_url, std::nullopt);
    LightPreloadWebRequestHelper::PreLoad(_url, std::nullopt); // cached: nothing more
    auto request = Done(LightPreloadWebRequestHelper::GetAsync(_url));
    EXPECT_EQ(request->Data(), "alpha");
    EXPECT_EQ(LightPreloadWebRequestHelper::GetAsync(_url), request);
    EXPECT_EQ(_server.RequestCount("/a"), 1);
    EXPECT_EQ(_log.Messages(LogLevel::Info), std::vector<std::string>{"预加载 " + _url});
}

TEST_F(LightPreloadWebRequestHelperTest, GetAsyncWithoutAPreloadStartsOne) {
    EXPECT_FALSE(LightPreloadWebRequestHelper::IsCached(_url));
    auto request = Done(LightPreloadWebRequestHelper::GetAsync(_url));
    EXPECT_TRUE(LightPreloadWebRequestHelper::IsCached(_url));
    EXPECT_EQ(request->Data(), "alpha");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "预加载 " + _url));
}

TEST_F(LightPreloadWebRequestHelperTest, DisposeByUrlOrByRequestForgetsIt) {
    auto first = Done(LightPreloadWebRequestHelper::GetAsync(_url));
    LightPreloadWebRequestHelper::Dispose(_url);
    EXPECT_FALSE(LightPreloadWebRequestHelper::IsCached(_url));
    EXPECT_TRUE(first->IsDisposed());
    LightPreloadWebRequestHelper::Dispose(_url); // not cached: nothing

    auto second = Done(LightPreloadWebRequestHelper::GetAsync(_url)); // a fresh request
    // The test still holds first, so the new request cannot have reused its address.
    EXPECT_NE(second, first);
    EXPECT_EQ(_server.RequestCount("/a"), 2);
    LightPreloadWebRequestHelper::Dispose(second);
    EXPECT_FALSE(LightPreloadWebRequestHelper::IsCached(_url));
    EXPECT_TRUE(second->IsDisposed());
}

TEST_F(LightPreloadWebRequestHelperTest, APreloadWithAPathWritesThereOnlyWhenCommitted) {
    test::TempDir folder;
    const std::string kept = (folder / "kept.txt").string(), dropped = (folder / "dropped.txt").string();
    _server.Route("/b", test::ServedResponse::Body("beta"));
    LightPreloadWebRequestHelper::PreLoad(_url, kept);
    LightPreloadWebRequestHelper::PreLoad(_server.Url("/b"), dropped);
    auto a = Done(LightPreloadWebRequestHelper::GetAsync(_url));
    auto b = Done(LightPreloadWebRequestHelper::GetAsync(_server.Url("/b")));
    // Only a is committed before its Dispose; b is disposed without it, so the folder ends with
    // one entry, kept.txt.
    EXPECT_TRUE(a->CommitFile());
    LightPreloadWebRequestHelper::Dispose(a);
    LightPreloadWebRequestHelper::Dispose(b); // never committed
    EXPECT_EQ(test::ReadFile(kept), "alpha");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1); // no body of b left
}

} // namespace
} // namespace zemra
