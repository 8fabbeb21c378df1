/*
 * These tests write a GameConstConfig asset into a temporary resources folder and read it back
 * through the static GameConstConfigManager. The manager keeps what it loaded first, so the asset
 * must be written before the first read, and a test that needs a second load calls ResetForTests()
 * in between. The tests cover defaults, the choice between development and online addresses, the
 * single load, and a missing or mismatched asset.
 */
#include "zemra/boot/game_const_config.h"

#include "support/temp_dir.h"
#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/resources.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class GameConstConfigTest : public testing::Test {
protected:
    void SetUp() override { Resources::SetFolder(_dir.Path().string()); }
    void WriteAsset(const std::string &fields) {
        // `fields` must be the text of a whole JSON object, because it is pasted unquoted into the
        // asset; "{}" leaves every field at its default.
        test::WriteFile(_dir / "GameConstConfig.asset", R"({"class": "GameConstConfig", "fields": )" + fields + "}");
    }
    test::TempDir _dir;
};

TEST_F(GameConstConfigTest, NewAssetDefaults) {
    WriteAsset("{}");
    EXPECT_EQ(GameConstConfigManager::Version(), "1.0.0");
    EXPECT_TRUE(GameConstConfigManager::ShowLog());
    EXPECT_FALSE(GameConstConfigManager::IsHotUpdate());
    EXPECT_FALSE(GameConstConfigManager::IsDev());
    const auto *config = GameConstConfigManager::Config();
    // Paths are appended straight to the CDN address, so the trailing slash has to be part of it.
    EXPECT_EQ(config->OnlineCDN.back(), '/');
    EXPECT_EQ(config->DevCDN.back(), '/');
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_EQ(config->WebSocketUrl.rfind("wss://", 0), 0u);
    EXPECT_EQ(config->DevWebSocketUrl.rfind("ws://", 0), 0u);
    EXPECT_NE(config->WebSocketUrl.find("/websocket"), std::string::npos);
}

TEST_F(GameConstConfigTest, DevSelectsDevelopmentAddresses) {
    struct Case {
        bool dev;
        const char *cdn, *http, *socket;
    } cases[] = {{true, "http://dev/", "http://devapi", "ws://devws/websocket"},
                 {false, "https://cdn/", "https://api", "wss://ws/websocket"}};
    for (const auto &c : cases) {
        // Without the reset the second case would still see the config loaded for the first. The
        // folder is set again before anything is read.
        ResetForTests();
        Resources::SetFolder(_dir.Path().string());
        WriteAsset(std::string(R"({"IsDev": )") + (c.dev ? "true" : "false") +
                   R"(, "DevCDN": "http://dev/", "OnlineCDN": "https://cdn/", "DevHttpServerUrl": "http://devapi",
                      "HttpServerUrl": "https://api", "DevWebSocketUrl": "ws://devws/websocket",
                      "WebSocketUrl": "wss://ws/websocket", "isHotUpdate": true, "Version": "2.1"})");
        EXPECT_EQ(GameConstConfigManager::Cdn(), c.cdn);
        EXPECT_EQ(GameConstConfigManager::HttpServerUrl(), c.http);
        EXPECT_EQ(GameConstConfigManager::WebSocketUrl(), c.socket);
        EXPECT_TRUE(GameConstConfigManager::IsHotUpdate());
        EXPECT_EQ(GameConstConfigManager::Version(), "2.1");
    }
}

TEST_F(GameConstConfigTest, LoadedOnceAsAPrivateCopy) {
    WriteAsset(R"({"Version": "3.0"})");
    EXPECT_EQ(GameConstConfigManager::Version(), "3.0");
    WriteAsset(R"({"Version": "4.0"})"); // a changed file is not read again
    EXPECT_EQ(GameConstConfigManager::Version(), "3.0");
}

TEST_F(GameConstConfigTest, MissingOrWrongAssetFailsEveryRead) {
    // No asset has been written yet. Config() reports that with null, while the getters that need
    // a value throw.
    EXPECT_EQ(GameConstConfigManager::Config(), nullptr);
    EXPECT_THROW(GameConstConfigManager::Cdn(), ZemraException);
    ResetForTests();
    Resources::SetFolder(_dir.Path().string());
    test::WriteFile(_dir / "GameConstConfig.asset", R"({"class": "SomethingElse", "fields": {}})");
    LogCapture quiet;
    try {
        GameConstConfigManager::Version();
        FAIL() << "expected an exception";
    } catch (const ZemraException &e) {
        // The class name is searched for with its quotes, so the message must name the expected
        // class and not merely the asset file.
        EXPECT_NE(std::string(e.what()).find("\"GameConstConfig\""), std::string::npos);
    }
}

} // namespace
} // namespace zemra
