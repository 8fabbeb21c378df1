/*
 * Drives a whole idle game with the tables the build wrote, without a window or a real clock. The
 * fixture owns the timer and the game, and Run steps both by the same frame time, so income,
 * paydays and booster time follow from the number of frames. The tests move from coin text through
 * income, upgrades and boosters to saving, damaged input and the entities behind the workers.
 * Start is needed before coins are paid, yet upgrades and boosters already work without it.
 */
#include "idle_game.h"

#include "support/temp_dir.h"
#include "zemra/data/archive_helper.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace sample_game {
namespace {

using namespace zemra;

// The tables the build wrote from the sample's CSV files.
std::vector<uint8_t> Table(const char *name) {
    return Files::ReadAllBytes(std::string(ZEMRA_BINARY_DIR) + "/sample-game/content/Config/" + name);
}

// The value passes through float, so small whole amounts compare exactly, while sums of 0.2-coin
// paydays need a tolerance.
double Value(const BigNumber &n) { return double(float(n)); }

class IdleGameTest : public testing::Test {
protected:
    // The fixture's members are built before SetUp runs, so the game already exists when the data
    // path is set. That path has to be in place before a test saves to or loads from the archive.
    void SetUp() override {
        Application::SetPersistentDataPath(_data.Path().string());
        ArchiveHelper::SetIsUsePlayerPre(false); // as the game module sets it: the save is a file
    }
    // Advances the game's clock in frames of 1/30 s. A run a little past a payday makes sure the
    // single-precision clock reached it.
    void Run(float seconds) {
        // Rounding keeps a product just under a whole number from losing a frame: 2.1 s gives 63
        // frames.
        for (int i = 0; i < int(std::lround(seconds * 30)); ++i) {
            timer.Update(1.0f / 30);
            game->Update(1.0f / 30);
        }
    }

    // Members are built in this order and destroyed in reverse, so the timer exists before the
    // game that is given it and outlasts that game.
    test::TempDir _data;
    Timer timer{8};
    std::unique_ptr<IdleGame> game = std::make_unique<IdleGame>(timer, Table("Upgrades.bytes"), Table("Props.bytes"));
};

// Digits are cut, not rounded: 99.96 shows as 99.9 and 100.5 as 100. The two-argument numbers are
// a mantissa and a power of ten, so 1.2 with 7 is 12 million. A negative amount loses its tenth as
// well.
TEST(CoinsTextTest, TenthsBelowAHundredThenTheBigNumberWithItsSuffix) {
    const struct {
        BigNumber coins;
        const char *text;
    } cases[] = {
        {BigNumber(10), "10"},          {BigNumber(10.8f), "10.8"},     {BigNumber(0.4f), "0.4"},
        {BigNumber(0), "0"},            {BigNumber(99.96f), "99.9"},    {BigNumber(100.5f), "100"},
        {BigNumber(4.5f, 3), "4.5K"},   {BigNumber(1.2f, 7), "12M"},    {BigNumber(-2.5f), "-2"},
    };
    for (const auto &c : cases) EXPECT_EQ(CoinsText(c.coins), c.text) << c.text;
}

TEST_F(IdleGameTest, CoinsGrowAtTheIncomeRateOnceStarted) {
    EXPECT_EQ(Value(game->Coins()), IdleGame::StartCoins);
    Run(1);
    EXPECT_EQ(Value(game->Coins()), IdleGame::StartCoins) << "nothing is paid before Start";
    game->Start();
    Run(2.1f);
    EXPECT_NEAR(Value(game->Coins()), IdleGame::StartCoins + 2, 0.01) << "ten paydays of 0.2 coins";
    EXPECT_EQ(game->IncomePerSecond(), 1);
}

TEST_F(IdleGameTest, AnUpgradePaysTheTableCostHiresAWorkerAndRaisesTheIncome) {
    int changes = 0;
    game->Changed = [&] { ++changes; };
    ASSERT_TRUE(game->CanUpgrade());
    ASSERT_NE(game->NextUpgrade(), nullptr);
    EXPECT_EQ(Value(game->NextUpgrade()->cost), 10);
    ASSERT_TRUE(game->Upgrade());
    EXPECT_EQ(game->Level(), 1);
    // The starting balance equals the first cost of 10, so the purchase leaves exactly zero.
    EXPECT_EQ(Value(game->Coins()), 0);
    EXPECT_EQ(game->Workers(), 1u);
    EXPECT_EQ(game->IncomePerSecond(), 2) << "the base 1/s and the worker's 1/s";
    EXPECT_EQ(game->Count(GemId), 1) << "each upgrade puts a gem in the bag";
    EXPECT_GT(changes, 0);
    // Level 2 costs 50: not yet.
    EXPECT_FALSE(game->CanUpgrade());
    EXPECT_FALSE(game->Upgrade());
    EXPECT_EQ(game->Level(), 1);
    game->Start();
    // 747 frames make 24.9 s, which holds 124 paydays of 0.4 coins, or 49.6. The 12 frames that
    // follow reach 25.3 s, past the 126th payday, for 50.4.
    Run(24.9f);
    EXPECT_FALSE(game->CanUpgrade()) << "49.6 of 50 coins";
    Run(0.4f); // the 25th second's paydays bring it past 50
    EXPECT_TRUE(game->CanUpgrade());
    ASSERT_TRUE(game->Upgrade());
    EXPECT_EQ(game->IncomePerSecond(), 6);
}

TEST_F(IdleGameTest, TheLastLevelHasNoNextUpgrade) {
    // Restoring level 10 also hires the ten workers that go with it, without going through
    // Upgrade.
    ASSERT_TRUE(game->Restore(JsonValue::Parse(R"({"coins": [9, 30], "level": 10, "bag": [900, 1]})")));
    EXPECT_EQ(game->NextUpgrade(), nullptr);
    EXPECT_FALSE(game->CanUpgrade());
    EXPECT_FALSE(game->Upgrade());
    EXPECT_EQ(game->Workers(), 10u);
}

// A booster counts down even though Start is not called here. It lasts 30 s: 29 s leave about one,
// and 1.5 s more end it. The two refusals near the end have different causes, first a running
// booster and then an empty bag.
TEST_F(IdleGameTest, ABoosterDoublesTheIncomeForItsLifetime) {
    EXPECT_EQ(game->Count(BoosterId), 2);
    ASSERT_TRUE(game->UseBooster());
    EXPECT_EQ(game->Count(BoosterId), 1);
    EXPECT_EQ(game->IncomePerSecond(), 2);
    EXPECT_FALSE(game->UseBooster()) << "one booster at a time";
    EXPECT_EQ(game->Count(BoosterId), 1) << "a refused booster stays in the bag";
    Run(29);
    EXPECT_NEAR(game->BoostSecondsLeft(), 1, 0.05);
    Run(1.5f);
    EXPECT_EQ(game->BoostSecondsLeft(), 0);
    EXPECT_EQ(game->IncomePerSecond(), 1);
    ASSERT_TRUE(game->UseBooster());
    EXPECT_FALSE(game->UseBooster()) << "running";
    Run(31);
    EXPECT_FALSE(game->UseBooster()) << "the bag is empty";
    EXPECT_EQ(game->Count(BoosterId), 0);
}

TEST_F(IdleGameTest, ASaveInTheArchiveBringsBackCoinsLevelBagAndBooster) {
    game->Start();
    ASSERT_TRUE(game->Upgrade());
    Run(3);
    ASSERT_TRUE(game->UseBooster());
    Run(1);
    game->SaveToArchive();
    const double coins = Value(game->Coins());
    EXPECT_TRUE(Files::Exists(_data.Path().string() + "/Archives/sample-game.json"));

    // The new game is built on the same timer before the old one is released. A fresh game has
    // level 0 and no gem, so the values checked below must come from the archive.
    game = std::make_unique<IdleGame>(timer, Table("Upgrades.bytes"), Table("Props.bytes"));
    ASSERT_TRUE(game->LoadFromArchive());
    EXPECT_NEAR(Value(game->Coins()), coins, 0.01);
    EXPECT_EQ(game->Level(), 1);
    EXPECT_EQ(game->Workers(), 1u);
    EXPECT_EQ(game->Count(GemId), 1);
    EXPECT_EQ(game->Count(BoosterId), 1);
    EXPECT_NEAR(game->BoostSecondsLeft(), 29, 0.1);
    EXPECT_EQ(game->IncomePerSecond(), 4) << "(1 + 1) doubled by the booster";
}

TEST_F(IdleGameTest, ASaveItCannotReadChangesNothing) {
    ASSERT_TRUE(game->Upgrade());
    const JsonValue before = game->Save();
    // The bag is a flat list of id and count pairs, so an odd length, an unknown id or a negative
    // count rejects the whole save. Levels must also lie within the table, which ends at 10.
    for (const char *bad : {R"({})", R"({"coins": [1, 2], "level": 99, "bag": [900, 1]})",
                            R"({"coins": [1, 2], "level": -1, "bag": [900, 1]})",
                            R"({"coins": "many", "level": 1, "bag": [900, 1]})",
                            R"({"coins": [1, 2], "level": 1, "bag": [900, 1, 777, 1]})",
                            R"({"coins": [1, 2], "level": 1, "bag": [900, 1, 101]})",
                            R"({"coins": [1, 2], "level": 1, "bag": [1, 1, 101, 2]})",
                            R"({"coins": [1, 2], "level": 1, "bag": [900, 1, 101, -3]})"}) {
        EXPECT_FALSE(game->Restore(JsonValue::Parse(bad))) << bad;
        EXPECT_EQ(game->Save(), before) << bad;
        // Workers are entities hired to match the level, so their number is checked as well: a
        // refused save must not have hired or dropped one.
        EXPECT_EQ(game->Workers(), 1u) << bad;
    }
    EXPECT_FALSE(game->LoadFromArchive()) << "no save yet";
    // Nothing was saved in this test, so the archive folder is made by hand before the unreadable
    // save goes into it.
    Files::CreateDirectory(_data.Path().string() + "/Archives");
    Files::WriteAllText(_data.Path().string() + "/Archives/sample-game.json", "{not json");
    EXPECT_FALSE(game->LoadFromArchive());
    EXPECT_EQ(game->Save(), before);
}

// Each case cuts one table short and keeps the other whole, so the exception can only come from
// the damaged one.
TEST_F(IdleGameTest, ADamagedTableStopsTheGameBeforeItStarts) {
    auto upgrades = Table("Upgrades.bytes");
    upgrades.resize(upgrades.size() - 3);
    EXPECT_ANY_THROW(IdleGame(timer, upgrades, Table("Props.bytes")));
    auto props = Table("Props.bytes");
    props.resize(10);
    EXPECT_ANY_THROW(IdleGame(timer, Table("Upgrades.bytes"), props));
}

TEST_F(IdleGameTest, TheWorkersAreEntitiesWhoseIncomeLastsAsLongAsThey) {
    // Hiring directly adds the given bonus to the base income, 1 + 5 = 6, without buying a level.
    game->HireWorker(5);
    EXPECT_EQ(game->IncomePerSecond(), 6);
    EXPECT_EQ(game->World().AllEntityManagers().size(), 1u);
    game->World().DestroyAllEntities();
    EXPECT_EQ(game->IncomePerSecond(), 1) << "a worker's bonus leaves with its entity";
}

} // namespace
} // namespace sample_game
