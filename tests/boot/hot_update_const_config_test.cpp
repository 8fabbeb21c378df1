/*
 * Checks two static settings of the hot-update stage: the module file names in FixAot and the
 * locally stored open id.
 */
#include "zemra/boot/hot_update_const_config.h"

#include "support/app_folders.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(HotUpdateConstConfigTest, FixAotNamesTheThreeLayersInOrder) {
    ASSERT_EQ(HotUpdateConstConfig::FixAot.size(), 3u);
    // The names are compared with the module registry by position, so renaming a module file or
    // reordering the list fails here.
    EXPECT_EQ(HotUpdateConstConfig::FixAot[0], FindAotModule("Zemra.Tasks.Catalog")->fileName);
    EXPECT_EQ(HotUpdateConstConfig::FixAot[1], FindAotModule("Zemra.SignIn")->fileName);
    EXPECT_EQ(HotUpdateConstConfig::FixAot[2], FindAotModule("Zemra.Store")->fileName);
}

TEST(HotUpdateConstConfigTest, LocalOpenIdIsAStoredPreference) {
    test::AppFolders folders;
    // The preference object is null until CreateLocalOpenId() has run; that call also writes the
    // key with an empty default.
    EXPECT_EQ(HotUpdateConstConfig::LocalOpenId, nullptr);
    EXPECT_EQ(HotUpdateConstConfig::CreateLocalOpenId().Value(), "");
    EXPECT_TRUE(PlayerPrefs::HasKey("HotUpdateConstConfigLocalOpenId"));
    HotUpdateConstConfig::LocalOpenId->SetValue("player-7");
    EXPECT_EQ(PlayerPrefs::GetString("HotUpdateConstConfigLocalOpenId"), "player-7");
    // A second creation must pick up the stored value and not overwrite it with the default.
    EXPECT_EQ(HotUpdateConstConfig::CreateLocalOpenId().Value(), "player-7");
}

} // namespace
} // namespace zemra
