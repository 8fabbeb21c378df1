#include "boot_cdn.h"

#include "support/web_steps.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/formats/md5.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

using test::PublishedFile;

class InitializeRequestTest : public test::BootCdnTest {};

TEST_F(InitializeRequestTest, FreshStartDownloadsEveryFileThenARepeatFetchesOnlyTheVersionAndList) {
    Publish("v1", {{"a.txt", "alpha"}, {"sub/b.bin", std::string(300000, 'b')}, {"core.bytes", "code"}});
    auto request = RunFirstStage();
    ASSERT_EQ(request->result(), Request::Result::Success) << request->error();
    EXPECT_EQ(request->progress(), 1);
    EXPECT_EQ(PersistentFile("a.txt"), "alpha");
    EXPECT_EQ(PersistentFile("b.bin").size(), 300000u); // sub-folders are dropped
    auto *manager = HotUpdateManager::Instance();
    EXPECT_TRUE(manager->HasNewDownload);
    EXPECT_EQ(manager->HotUpdateVer, "v1");
    EXPECT_EQ(HotUpdateManager::Host, _server.Url("/") + "1.0/v1");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "获取热更版本 v1"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "存在更新 sub/b.bin"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "Initialize Success with "));

    // A second start of the process: nothing changed on the CDN.
    int before = _server.RequestCount();
    Restart();
    auto again = RunFirstStage();
    ASSERT_EQ(again->result(), Request::Result::Success) << again->error();
    EXPECT_FALSE(HotUpdateManager::Instance()->HasNewDownload);
    EXPECT_EQ(_server.RequestCount(), before + 3); // debugList.config, ver.config, updateList.json
    EXPECT_EQ(_server.RequestCount("/1.0/v1/a.txt"), 1);
}

} // namespace
} // namespace zemra
