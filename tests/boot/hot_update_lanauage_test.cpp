/*
 * Checks how the boot picks its language, looks up its texts and turns the background to the
 * matching page. Most tests prepare the preferences or the resources folder first and then call
 * LoadLanguage, which reads both. The language state is static, so each new load or SetLang
 * replaces what the previous step left. The tests on missing texts point the resources folder at a
 * temporary one with a table of their own, or none.
 */
#include "boot_screens.h"

#include "support/app_folders.h"
#include "support/temp_dir.h"
#include "zemra/boot/hot_update_lanauage.h"
#include "zemra/boot/language_helper.h"
#include "zemra/boot/static_bg_panel.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zemra {
namespace {

class HotUpdateLanauageTest : public testing::Test {
protected:
    void SetUp() override { Resources::SetFolder(std::string(ZEMRA_BINARY_DIR) + "/boot-resources"); }
    test::AppFolders _folders;
    LogCapture _log;
};

// Three sources are tried in order: LanType in UserSetting, the stored LanguageType, then the
// system language. LanType 0 or 6 skips the stored type, so 6 with 4 stored on a German system
// gives DE and not JA. A setting that can't be parsed or has the wrong shape falls back to the
// stored type instead, while a valid object without LanType means ZH_CN.
TEST_F(HotUpdateLanauageTest, TheLanguageComesFromTheSettingsTheStoredTypeOrTheSystem) {
    struct Case {
        const char *name;
        std::optional<std::string> userSetting;
        std::optional<int> storedType;
        SystemLanguage system;
        LanguageType expected;
        // The number GetUserLanguage must return after loading. It matches `expected` in every
        // row, so a detected language is reported too: a Spanish system with nothing stored ends
        // with 10.
        int storedAfter;
    } cases[] = {
        {"setting EN", R"({"LanType": 3})", std::nullopt, SystemLanguage::German, LanguageType::EN, 3},
        {"setting VI re-detects", R"({"LanType": 6})", 4, SystemLanguage::German, LanguageType::DE, 7},
        {"setting 0 re-detects", R"({"LanType": 0})", 4, SystemLanguage::French, LanguageType::FR, 8},
        {"setting without LanType keeps ZH_CN", R"({})", 4, SystemLanguage::French, LanguageType::ZH_CN, 1},
        {"unreadable setting uses the stored type", "{LanType: 3", 5, SystemLanguage::French, LanguageType::KO, 5},
        {"setting of another shape", R"([3])", 2, SystemLanguage::French, LanguageType::ZH_TW, 2},
        {"LanType as text", R"({"LanType": "3"})", 9, SystemLanguage::French, LanguageType::RU, 9},
        {"stored JA", std::nullopt, 4, SystemLanguage::German, LanguageType::JA, 4},
        {"stored PT", std::nullopt, 11, SystemLanguage::German, LanguageType::PT, 11},
        {"stored 12 re-detects", std::nullopt, 12, SystemLanguage::Korean, LanguageType::KO, 5},
        {"stored -1 re-detects", std::nullopt, -1, SystemLanguage::Japanese, LanguageType::JA, 4},
        {"stored 99 re-detects", std::nullopt, 99, SystemLanguage::Russian, LanguageType::RU, 9},
        {"nothing stored", std::nullopt, std::nullopt, SystemLanguage::Spanish, LanguageType::KS, 10},
        {"Chinese unspecified", std::nullopt, std::nullopt, SystemLanguage::Chinese, LanguageType::ZH_TW, 2},
        {"Chinese Simplified", std::nullopt, std::nullopt, SystemLanguage::ChineseSimplified, LanguageType::ZH_CN, 1},
        {"Chinese Traditional", std::nullopt, std::nullopt, SystemLanguage::ChineseTraditional, LanguageType::ZH_TW, 2},
        {"English", std::nullopt, std::nullopt, SystemLanguage::English, LanguageType::EN, 3},
        {"Portuguese", std::nullopt, std::nullopt, SystemLanguage::Portuguese, LanguageType::PT, 11},
        {"Vietnamese", std::nullopt, std::nullopt, SystemLanguage::Vietnamese, LanguageType::EN, 3},
        {"unknown", std::nullopt, std::nullopt, SystemLanguage::Unknown, LanguageType::EN, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Preferences outlive a row. Without this the "nothing stored" row would find the 9 left
        // by the row before it and give RU instead of KS.
        PlayerPrefs::DeleteAll();
        // An empty optional leaves the key out altogether, which is a different case from storing
        // "{}".
        if (c.userSetting) PlayerPrefs::SetString("UserSetting", *c.userSetting);
        if (c.storedType) PlayerPrefs::SetInt("LanguageType", *c.storedType);
        Application::SetSystemLanguage(c.system);
        HotUpdateLanauage::LoadLanguage();
        EXPECT_EQ(HotUpdateLanauage::_lang, c.expected);
        EXPECT_EQ(HotUpdateLanauage::GetUsingLang(), c.expected);
        EXPECT_EQ(LanguageHelper::GetUserLanguage(), c.storedAfter);
    }
    // The log gathers the messages of all rows, so this shows that at least one row warned, not
    // which one.
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "UserSetting is ignored"));
}

TEST_F(HotUpdateLanauageTest, EveryBootTextIsTranslatedIntoEverySelectableLanguage) {
    // The Chinese wording is itself the lookup key, so a text reworded in the boot code needs the
    // same change here and in the table.
    const char *keys[] = {"获取设备信息中", "获取最新代码信息中", "加载代码中", "获取最新资源信息中", "等待其他任务中", "更新失败",
                          "需下载更新内容是否使用数据流量继续", "更新中", "更新提示", "确定", "提示", "重试", "检查到新版本",
                          "前往更新", "进入游戏", "版本过低，请前往应用商店 下载新版", "建议前往应用商店下载新版"};
    HotUpdateLanauage::LoadLanguage();
    // VI is left out because it can't be reached by loading: LanType 6 is detected again, and a
    // Vietnamese system gives EN.
    for (LanguageType lang : {LanguageType::ZH_CN, LanguageType::ZH_TW, LanguageType::EN, LanguageType::JA,
                              LanguageType::KO, LanguageType::DE, LanguageType::FR, LanguageType::RU, LanguageType::KS,
                              LanguageType::PT}) {
        SCOPED_TRACE(ToString(lang));
        const JsonValue &texts = HotUpdateLanauage::allLangStrings.at(ToString(lang));
        for (const char *key : keys) {
            const JsonValue *text = texts.Find(key);
            // This has to be an ASSERT, as the lines below dereference `text`. It ends the whole
            // test at the first missing text.
            ASSERT_TRUE(text && text->IsString() && !text->AsString().empty()) << key;
            // Download sizes are put into these two texts at run time; without the placeholder the
            // size would silently vanish from the message.
            if (std::string(key) == "需下载更新内容是否使用数据流量继续" || std::string(key) == "更新中") {
                EXPECT_NE(text->AsString().find("{0}"), std::string::npos) << key;
            }
        }
        EXPECT_EQ(texts.Count(), std::size(keys)); // nothing left over from an old text
    }
}

TEST_F(HotUpdateLanauageTest, AMissingTextFallsBackToChineseThenToTheKey) {
    test::TempDir resources;
    // The three lookups below each stop at a different step: "确定" is found in EN, "提示" only in
    // ZH_CN, and "重试" in neither, so the key itself comes back.
    test::WriteFile(resources / "HotUpdateLang.json",
                    R"({"ZH_CN": {"确定": "确定", "提示": "提示"}, "EN": {"确定": "OK"}})");
    Resources::SetFolder(resources.Path().string());
    PlayerPrefs::SetInt("LanguageType", 3);
    HotUpdateLanauage::LoadLanguage();
    EXPECT_EQ(HotUpdateLanauage::Get("确定"), "OK");
    EXPECT_EQ(HotUpdateLanauage::Get("提示"), "提示");
    EXPECT_EQ(HotUpdateLanauage::Get("重试"), "重试");

    HotUpdateLanauage::SetLang(LanguageType::JA); // not in this table
    // GetUsingLang names the language whose texts are really used, which can differ from the one
    // that was set.
    EXPECT_EQ(HotUpdateLanauage::GetUsingLang(), LanguageType::ZH_CN);
    EXPECT_EQ(HotUpdateLanauage::Get("确定"), "确定");
}

// With no table at all, Get returns nullopt rather than the key, so a caller can tell this from a
// single missing text. Text turns that nullopt into an empty string.
TEST_F(HotUpdateLanauageTest, WithoutTheTableEveryTextIsMissing) {
    test::TempDir empty;
    Resources::SetFolder(empty.Path().string());
    HotUpdateLanauage::LoadLanguage();
    EXPECT_EQ(HotUpdateLanauage::Get("确定"), std::nullopt);
    EXPECT_EQ(HotUpdateLanauage::Text("确定"), "");
    EXPECT_EQ(HotUpdateLanauage::GetUsingLang(), LanguageType::NONE);
    EXPECT_TRUE(_log.Contains(LogLevel::Warning, "HotUpdateLang is missing"));

    // This is valid JSON but an array, not an object of languages, so it must count as having no
    // table.
    test::WriteFile(empty / "HotUpdateLang.json", "[1, 2]");
    HotUpdateLanauage::LoadLanguage();
    EXPECT_EQ(HotUpdateLanauage::Get("确定"), std::nullopt);
}

TEST_F(HotUpdateLanauageTest, SettingTheLanguageTurnsTheBackgroundPage) {
    auto *bg = test::BuildBackground();
    ASSERT_TRUE(bg->Language);
    // Page 0 is the one shown before a language is set; the other eleven are all visited by the
    // table below.
    EXPECT_EQ(bg->Language->PageCount(), 12);
    EXPECT_EQ(bg->Language->SelectedIndex(), 0);
    // Page numbers are not the enum's numbers: EN is 3 but has page 2, and ZH_TW is 2 but has page
    // 3. Casting the language to an index would swap these two.
    struct Case {
        LanguageType lang;
        int page;
    } cases[] = {{LanguageType::ZH_CN, 1}, {LanguageType::EN, 2},  {LanguageType::ZH_TW, 3}, {LanguageType::JA, 4},
                 {LanguageType::KO, 5},    {LanguageType::VI, 6},  {LanguageType::DE, 7},    {LanguageType::FR, 8},
                 {LanguageType::RU, 9},    {LanguageType::KS, 10}, {LanguageType::PT, 11}};
    for (const auto &c : cases) {
        HotUpdateLanauage::SetLang(c.lang);
        EXPECT_EQ(bg->Language->SelectedIndex(), c.page) << ToString(c.lang);
    }
    HotUpdateLanauage::SetLang(LanguageType::End); // no page: stays
    // Page 11 is left over from PT, the last row, so adding or reordering rows changes this
    // number. The language itself is still recorded as End, as the next line checks.
    EXPECT_EQ(bg->Language->SelectedIndex(), 11);
    EXPECT_EQ(HotUpdateLanauage::_lang, LanguageType::End);
}

} // namespace
} // namespace zemra
