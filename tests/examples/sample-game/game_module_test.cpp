/*
 * Drives the idle game end to end: the fixture loads the real scene from the catalog, steps frames
 * until the main window shows, then clicks by element path and compares what the window displays
 * with the game's state. Two derived fixtures add a local game server and a key file, so sign-in
 * and saving run over real requests. Launch fills the module and window pointers the tests read,
 * so saves, key files and sign-in answers have to be in place before it is called.
 */
#include "game_module.h"

#include "main_window.h"
#include "support/game_server.h"
#include "support/sample_game_content.h"
#include "zemra/core/game_entry.h"
#include "zemra/data/big_number_helper.h"
#include "zemra/net/http_manager.h"
#include "zemra/platform/catalog/catalog_system.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/screen.h"
#include "zemra/platform/toolkit/ui_input.h"
#include "zemra/platform/toolkit/ui_renderer.h"
#include "zemra/ui/base/window_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace sample_game {
namespace {

using namespace zemra;
namespace fs = std::filesystem;

// The game as the boot starts it: its "Launch" scene from the catalog, stepped until the main
// window shows.
class IdleGameModuleTest : public testing::Test {
protected:
    // Pixel positions checked in the tests hold only for this screen size. The persistent path
    // lies inside the content's own folder, so saves are read from and written to there.
    void SetUp() override {
        RegisterTypes();
        Screen::SetSize(1625, 750);
        Application::SetPersistentDataPath((content.dir / "persistent").string());
        ASSERT_TRUE(content.Initialize());
    }

    void Launch() {
        OperationHandle launch = CatalogSystem::LoadScene("Launch");
        ASSERT_TRUE(test::CatalogContent::RunUntil([&] { return launch.IsDone(); }));
        ASSERT_EQ(launch.Status(), OperationStatus::Succeeded) << launch.Error();
        // The window's class is registered once the tables are in, so ask for it only then.
        ASSERT_TRUE(test::CatalogContent::RunUntil([&] {
            // Looked up afresh on every poll, because neither the behaviour nor its game exists
            // until the scene has started and the tables are loaded.
            module = Engine::FindBehaviour<IdleGameModule>();
            if (!module || !module->Game()) return false;
            window = WindowManager::GetWindow<MainWnd>("MainWnd");
            return window && window->IsShow();
        }));
    }
    // Counts 60 ticks to a second and drops any fraction: 0.6 becomes 36 ticks.
    static void Seconds(float seconds) { test::CatalogContent::Tick(int(seconds * 60)); }
    // A missing element, or one that is not a text, yields a message holding its path, so the
    // failed comparison names the culprit instead of crashing on a null pointer.
    std::string Shown(const std::string &path) const {
        auto *text = dynamic_cast<UIText *>(window->Find(path));
        return text ? text->ShownText() : "(no text " + path + ")";
    }
    bool DotLit() const { return window->Find("upgradeDot")->Visible(); }
    static fs::path ScreenFile(const std::string &name) {
        auto folder = fs::path(ZEMRA_BINARY_DIR) / "screens" / "sample-game";
        fs::create_directories(folder);
        return folder / name;
    }

    test::SampleGameContent content;
    std::shared_ptr<MainWnd> window;
    // Not owned here; null until Launch finds it. Tests that destroy the game do not touch it
    // afterwards.
    IdleGameModule *module = nullptr;
};

TEST_F(IdleGameModuleTest, TheMainWindowShowsTheCoinsTheIncomeAndALitRedDot) {
    Launch();
    EXPECT_EQ(Shown("coins"), "10 coins");
    EXPECT_EQ(Shown("income"), "+1/s");
    EXPECT_EQ(Shown("upgradeBtn"), "Upgrade to level 1: 10");
    EXPECT_EQ(Shown("bag/items"), "Forge booster x2\n");
    EXPECT_TRUE(DotLit()) << "a new player can pay the first upgrade";
    auto image = UIRenderer::RenderScreen();
    image.SavePng(ScreenFile("main-window.png").string());
    // Coordinates are in the 1625 by 750 screen from SetUp. Moving the dot or the button in the
    // layout means moving these too.
    const Color32 dot = image.Pixel(616, 356), button = image.Pixel(300, 400);
    EXPECT_GT(dot.r, 200);
    EXPECT_LT(dot.g, 80);
    EXPECT_GT(button.g, button.r) << "the green upgrade button";
}

TEST_F(IdleGameModuleTest, BuyingTheUpgradeTurnsTheDotOffAndTheCoinsGrowFaster) {
    Launch();
    // The upgrade costs 10 and a new player holds exactly 10, hence the 0 coins below.
    UIInput::ClickPath("Normal/MainWnd/upgradeBtn");
    IdleGame &game = *module->Game();
    EXPECT_EQ(game.Level(), 1);
    EXPECT_EQ(Shown("level"), "Level 1, 1 workers at the forge");
    EXPECT_EQ(Shown("upgradeBtn"), "Upgrade to level 2: 50");
    EXPECT_EQ(Shown("coins"), "0 coins");
    Seconds(0.6f); // the red dots are refreshed twice a second
    EXPECT_FALSE(DotLit());
    // Together with the 0.6 s above this makes 3.6 s. One payment is 0.2 s at 2 a second, or 0.4
    // coins, so the tolerance of 0.41 allows for one payment either way plus rounding.
    Seconds(3);
    EXPECT_EQ(Shown("income"), "+2/s");
    // 3.6 s at 2 coins a second, paid in fifths of a second from wherever the pay timer stood.
    EXPECT_NEAR(float(game.Coins()), 7.2, 0.41);
    // The exact amount depends on the pay timer's phase, so the expected text is built from the
    // game's current coins.
    EXPECT_EQ(Shown("coins"), CoinsText(game.Coins()) + " coins") << "the window keeps up";
    UIInput::ClickPath("Normal/MainWnd/bag/boostBtn");
    EXPECT_EQ(Shown("income"), "+4/s");
    EXPECT_EQ(Shown("bag/effect"), "Booster: income doubled, 30 s left");
    // About 7 coins against a price of 50: the click has to leave the level alone.
    UIInput::ClickPath("Normal/MainWnd/upgradeBtn");
    EXPECT_EQ(game.Level(), 1) << "50 coins are not there yet";
    UIRenderer::RenderScreen().SavePng(ScreenFile("main-window-boosted.png").string());
}

TEST_F(IdleGameModuleTest, TheGameSavesOnTheWayOutAndStartsFromItsSave) {
    Files::CreateDirectory((content.dir / "persistent" / "Archives").string());
    // Written before Launch so the game starts from it. Coins are a mantissa and a power of ten:
    // 4.5 and 3 make 4500, shown as 4.5K. The fourth bag number is the gem count.
    Files::WriteAllText((content.dir / "persistent" / "Archives" / "sample-game.json").string(),
                        R"({"coins": [4.5, 3], "level": 3, "bag": [900, 1, 1, 3, 101, 1], "boost": 0})");
    Launch();
    EXPECT_EQ(module->Game()->Level(), 3);
    EXPECT_EQ(Shown("coins"), "4.5K coins");
    EXPECT_EQ(Shown("income"), "+21/s");
    EXPECT_EQ(Shown("upgradeBtn"), "Upgrade to level 4: 1.2K");
    EXPECT_EQ(Shown("bag/items"), "Gem x3\nForge booster x1\n");
    Seconds(0.6f);
    // 4500 coins cover the price of 1.2K, so the dot is lit and the click below succeeds.
    EXPECT_TRUE(DotLit());
    UIInput::ClickPath("Normal/MainWnd/upgradeBtn");

    // Destroying the entry object ends the game, which writes the save. The file held level 3 and
    // 3 gems before, so 4 of each proves it was rewritten.
    Engine::DestroyImmediate(GameEntry::Instance()->Object());
    auto save = JsonValue::Parse(
        Files::ReadAllText((content.dir / "persistent" / "Archives" / "sample-game.json").string()));
    EXPECT_EQ(save.At("level").ToInt32(), 4);
    EXPECT_EQ(save.At("bag").ToJson(), "[900,1,1,4,101,1]");
}

// The game with a game server named, as zemra-boot names it: launch arguments for the server and
// for the key file that holds its secrets.
class IdleGameModuleServerTest : public IdleGameModuleTest {
protected:
    // Saving is answered for every test; each test sets its own sign-in answer and writes its own
    // key file, since having none is one of the cases.
    void SetUp() override {
        IdleGameModuleTest::SetUp();
        server.Game(ServerCalls::SavePath, test::GameAnswer::Ok());
        Application::SetLaunchArgument("game-server", server.Url());
        Application::SetLaunchArgument("game-server-key", keyFile.string());
    }
    void WriteKey(const std::string &json) const { Files::WriteAllText(keyFile.string(), json); }

    // The id and secret match the good key file in the tests below, which is what lets the
    // signatures check out.
    test::GameServer server{"sample-app", "k3y-s3cret", "unused"};
    fs::path keyFile = content.dir / "server-key.json";
    LogCapture log{false};
};

// Key files the game cannot use: the content (none: no file at all).
class IdleGameModuleBadKeyTest : public IdleGameModuleServerTest,
                                 public testing::WithParamInterface<std::optional<std::string>> {};

TEST_P(IdleGameModuleBadKeyTest, IsAnErrorLineNamingTheFileAndTheGamePlaysOffline) {
    // Sign-in would succeed if asked for, so the empty request list at the end shows the game
    // never tried.
    server.Game(ServerCalls::SignInPath, test::GameAnswer::Ok(R"({"token": "t", "uid": "1"})"));
    if (GetParam()) WriteKey(*GetParam());
    Launch();
    Seconds(2 * IdleGameModule::ServerDelaySeconds);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "sample-game: the game server's key file " + keyFile.string() + ": "))
        << testing::PrintToString(log.Messages(LogLevel::Error));
    EXPECT_EQ(module->Server(), nullptr);
    EXPECT_EQ(Shown("income"), "+1/s") << "the game plays on";
    EXPECT_TRUE(server.Requests().empty());
}

// In order: no file, text that is not JSON, no secret, a secret that is a number, and an array in
// place of an object.
INSTANTIATE_TEST_SUITE_P(KeyFiles, IdleGameModuleBadKeyTest,
                         testing::Values(std::nullopt, "{appId: sample-app", R"({"appId": "sample-app"})",
                                         R"({"appId": "sample-app", "appSecret": 7})", R"(["sample-app"])"));

TEST_F(IdleGameModuleServerTest, SignsInThenSavesTheCoinsAndLogsEachResult) {
    server.Game(ServerCalls::SignInPath, test::GameAnswer::Ok(R"({"token": "tok-7", "uid": "42"})"));
    WriteKey(R"({"appId": "sample-app", "appSecret": "k3y-s3cret"})");
    Launch();
    // Result stays empty until the exchange ends, so this waits for any outcome and the next line
    // checks that it was success.
    ASSERT_TRUE(test::CatalogContent::RunUntil([&] { return module->Server() && module->Server()->Result(); }));
    EXPECT_EQ(module->Server()->Result(), std::optional<bool>(true));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "sample-game: sign-in: ok, player 42"));
    EXPECT_TRUE(log.Contains(LogLevel::Info, "sample-game: save-coins: ok, saved "));
    auto requests = server.Requests();
    // Stops the test here on a wrong count, as the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].request.path, ServerCalls::SavePath);
    EXPECT_TRUE(requests[0].signOk && requests[1].signOk) << requests[0].reason << requests[1].reason;
    EXPECT_EQ(requests[1].request.Header("authorization"), "tok-7") << "the save carries the sign-in's token";
    auto body = JsonValue::Parse(requests[1].request.body);
    EXPECT_EQ(body.At("level").ToInt32(), 0);
    // The same mantissa and exponent pair as in the save file: [1, 1] is 10. Income arrives before
    // the save, so only the starting 10 is a firm lower bound.
    const double coins = body.At("coins").At(size_t(0)).ToDouble() * std::pow(10, body.At("coins").At(size_t(1)).ToDouble());
    EXPECT_GE(coins, 10) << body.ToJson();
}

TEST_F(IdleGameModuleServerTest, TheSceneEndingWhileSigningInLeavesTheEndedGameAlone) {
    server.Game(ServerCalls::SignInPath, test::GameAnswer::Ok(R"({"token": "tok-7", "uid": "42"})").Delay(0.3));
    WriteKey(R"({"appId": "sample-app", "appSecret": "k3y-s3cret"})");
    Launch();
    // The request has reached the server but its answer is held back 0.3 s, so the game is
    // destroyed in mid sign-in.
    ASSERT_TRUE(test::CatalogContent::RunUntil([&] { return server.Count(ServerCalls::SignInPath) == 1; }));
    Engine::DestroyImmediate(GameEntry::Instance()->Object());
    // The sign-in's answer arrives after the game is gone, and is delivered once a later scene's
    // host runs the global timer again: nothing may reach for the ended game's coins.
    ASSERT_TRUE(test::CatalogContent::RunUntil([] { return HttpManager::ActiveHttps().empty(); }));
    // Sixty steps of 1/60 s run the global timer for one second, by hand because the game's own
    // host is gone.
    for (int frame = 0; frame < 60; ++frame) {
        Timer::Global().Update(1.0f / 60);
        test::CatalogContent::Tick();
    }
    // Shows the late answer really was delivered; without this, the absence of a save below would
    // prove nothing.
    EXPECT_EQ(HttpManager::PendingDeliveries(), 0u);
    EXPECT_EQ(server.Count(ServerCalls::SavePath), 0);
}

} // namespace
} // namespace sample_game
