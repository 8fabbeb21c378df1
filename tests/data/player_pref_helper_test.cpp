/*
 * Checks that preferences of each type are kept as text in PlayerPrefs and parsed again on
 * reading, with the caller's default used when the key is absent or the text does not parse. The
 * PreSaveData objects add a cached value on top: they write a default back to the store, pass each
 * set through to it, and answer reads from memory.
 */
#include "support/app_folders.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/data/player_pre_save_data.h"
#include "zemra/data/player_pref_helper.h"
#include "zemra/platform/engine/player_prefs.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

class PlayerPrefHelperTest : public testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so this member is set up before the
    // body and torn down after it.
    test::AppFolders folders;
};

TEST_F(PlayerPrefHelperTest, ValuesAreStoredAsText) {
    PlayerPrefHelper::Set("s", "文本");
    PlayerPrefHelper::Set("i", -42);
    PlayerPrefHelper::Set("b", true);
    PlayerPrefHelper::Set("f", 0.1f);
    // A third has no exact decimal form; the stored text keeps seven significant digits,
    // 0.3333333.
    PlayerPrefHelper::Set("third", 1.0f / 3);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "文本");
    EXPECT_EQ(PlayerPrefs::GetString("i"), "-42");
    EXPECT_EQ(PlayerPrefs::GetString("b"), "True");
    EXPECT_EQ(PlayerPrefs::GetString("f"), "0.1");
    EXPECT_EQ(PlayerPrefs::GetString("third"), "0.3333333");
    EXPECT_EQ(PlayerPrefHelper::Get("s", ""), "文本");
    EXPECT_EQ(PlayerPrefHelper::Get("i", 0), -42);
    EXPECT_TRUE(PlayerPrefHelper::Get("b", false));
    EXPECT_EQ(PlayerPrefHelper::Get("f", 0.0f), 0.1f);
    PlayerPrefHelper::Delete("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
}

TEST_F(PlayerPrefHelperTest, MissingOrUnparsableTextReadsAsTheDefault) {
    struct Case {
        const char *stored; // nullptr: key absent
        int32_t asInt;
        bool asBool;
        float asFloat;
    };
    // Each text is read as three types. Spaces around a number and the letter case of a bool do
    // not matter. 3000000000 overflows int32_t, so the int read gives its default 5 while the
    // float read gives 3e9, and 1e3 parses only as a float. The bool default is true, so the FALSE
    // row is the one that shows bool text being parsed.
    const Case cases[] = {
        {nullptr, 5, true, 2.5f},      {"abc", 5, true, 2.5f},    {"12", 12, true, 12},
        {" 7 ", 7, true, 7},           {"FALSE", 5, false, 2.5f}, {"true", 5, true, 2.5f},
        {"3000000000", 5, true, 3e9f}, {"1e3", 5, true, 1000},    {"", 5, true, 2.5f},
    };
    for (const auto &c : cases) {
        // Clears the key so that a row with a null pointer reads a key that is really absent.
        PlayerPrefs::DeleteKey("k");
        if (c.stored) PlayerPrefs::SetString("k", c.stored);
        EXPECT_EQ(PlayerPrefHelper::Get("k", 5), c.asInt) << (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(PlayerPrefHelper::Get("k", true), c.asBool) << (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(PlayerPrefHelper::Get("k", 2.5f), c.asFloat) << (c.stored ? c.stored : "(absent)");
    }
    EXPECT_EQ(PlayerPrefHelper::Get("absent", "fallback"), "fallback");
}

TEST_F(PlayerPrefHelperTest, IntValueWritesItsDefaultBackAtOnce) {
    IntPlayerPreSaveData empty("k", 5);
    EXPECT_EQ(empty.Value(), 5);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "5");
    // Replaces the text behind the first object; a new object on the same key must reject abc,
    // take 5 and repair the store.
    PlayerPrefs::SetString("k", "abc");
    IntPlayerPreSaveData unparsable("k", 5);
    EXPECT_EQ(unparsable.Value(), 5);
    EXPECT_EQ(PlayerPrefs::GetString("k"), "5");
}

TEST_F(PlayerPrefHelperTest, BoolValueStoresFalseAndReadsAnyCase) {
    BoolPlayerPreSaveData flag("flag");
    EXPECT_FALSE(flag.Value());
    EXPECT_EQ(PlayerPrefs::GetString("flag"), "False");
    PlayerPrefs::SetString("flag", "true");
    // A new object is built here because an existing one would answer from its cache.
    EXPECT_TRUE(BoolPlayerPreSaveData("flag").Value());
}

TEST_F(PlayerPrefHelperTest, ValueObjectsWriteThroughAndReadTheCache) {
    StringPlayerPreSaveData openId("HotUpdateConstConfigLocalOpenId");
    EXPECT_EQ(openId.Value(), "");
    EXPECT_TRUE(PlayerPrefs::HasKey("HotUpdateConstConfigLocalOpenId"));
    openId.SetValue("player-7");
    EXPECT_EQ(PlayerPrefs::GetString("HotUpdateConstConfigLocalOpenId"), "player-7");
    // A direct change to the store goes unnoticed by openId, so code that mixes both ways of
    // writing can read an old value.
    PlayerPrefs::SetString("HotUpdateConstConfigLocalOpenId", "changed elsewhere");
    EXPECT_EQ(openId.Value(), "player-7");

    FloatPlayerPreSaveData volume("volume", 0.5f);
    volume.SetValue(0.25f);
    EXPECT_EQ(PlayerPrefs::GetString("volume"), "0.25");
    // The second object passes no default and still gets 0.25, which therefore came from the
    // store.
    EXPECT_EQ(FloatPlayerPreSaveData("volume").Value(), 0.25f);
}

TEST_F(PlayerPrefHelperTest, InvalidUtf8TextIsRefusedByTheStore) {
    // The byte 0xFF cannot occur in UTF-8 text.
    EXPECT_THROW(PlayerPrefHelper::Set("bad", std::string("\xFF")), ZemraException);
}

} // namespace
} // namespace zemra
