/*
 * Looks up boot texts by language and key, with fallbacks. LoadLanguage comes first: it fills the
 * table, picks a language from the stored settings, the user language or the system, and SetLang
 * passes the matching page to the background panel. Get then reads the table through TextsOf. The
 * table, the current language and the loaded flag are static and are reset together.
 */
#include "zemra/boot/hot_update_lanauage.h"

#include "zemra/base/reset_registry.h"
#include "zemra/boot/language_helper.h"
#include "zemra/boot/static_bg_panel.h"
#include "zemra/boot/ui_setting_data.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/player_prefs.h"
#include "zemra/platform/engine/resources.h"

namespace zemra {

// The outer key is a language's ToString name; the value is a JSON object from text key to text.
std::unordered_map<std::string, JsonValue> HotUpdateLanauage::allLangStrings;
LanguageType HotUpdateLanauage::_lang = LanguageType::NONE;

namespace {

// Tells a missing table from one without usable languages: Get returns nothing for the first and
// the key itself for the second.
bool loaded = false;

const bool registered = ResetRegistry::Register("HotUpdateLanauage", [] {
    HotUpdateLanauage::allLangStrings.clear();
    HotUpdateLanauage::_lang = LanguageType::NONE;
    loaded = false;
});

bool LoadTable() {
    // Cleared before reading, so a failed reload leaves no texts of the earlier table behind.
    HotUpdateLanauage::allLangStrings.clear();
    loaded = false;
    auto text = Resources::LoadText(HotUpdateLanauage::ResourceName);
    if (!text) {
        LogConsole::Warning(std::string("HotUpdateLanauage: the text resource ") + HotUpdateLanauage::ResourceName +
                            " is missing; boot texts stay empty");
        return false;
    }
    std::string error;
    auto table = JsonValue::TryParse(*text, &error);
    if (!table || !table->IsObject()) {
        LogConsole::Warning(std::string("HotUpdateLanauage: ") + HotUpdateLanauage::ResourceName +
                            " is not a JSON object: " + (table ? "" : error));
        return false;
    }
    for (size_t i = 0; i < table->Count(); ++i) {
        const JsonValue &texts = table->ValueAt(i);
        // A language whose value is not an object is left out, so lookups treat it as absent and
        // fall back.
        if (texts.IsObject()) HotUpdateLanauage::allLangStrings.emplace(table->KeyAt(i), texts);
    }
    loaded = true;
    return true;
}

// The pointer leads into allLangStrings and is valid only until the table is next cleared.
const JsonValue *TextsOf(LanguageType lang) {
    auto found = HotUpdateLanauage::allLangStrings.find(ToString(lang));
    return found == HotUpdateLanauage::allLangStrings.end() ? nullptr : &found->second;
}

} // namespace

bool HotUpdateLanauage::IsLoaded() { return loaded; }

void HotUpdateLanauage::LoadLanguage() {
    // The result is ignored on purpose of order: the language is still chosen without a table,
    // since the panel's page depends on the language alone.
    LoadTable();
    std::string setting = PlayerPrefs::GetString(UISettingData::PrefKey);
    if (!setting.empty()) {
        std::string error;
        if (auto data = UISettingData::Parse(setting, error)) {
            LanguageType lang = GetLanguage(static_cast<int>(data->LanType));
            // Stores the language actually chosen, which differs from the setting when GetLanguage
            // has replaced an unsupported number.
            LanguageHelper::SetUserLanguage(static_cast<int>(lang));
            SetLang(lang);
            return;
        }
        LogConsole::Warning(std::string("HotUpdateLanauage: the stored ") + UISettingData::PrefKey +
                            " is ignored: " + error);
    }
    // Reached when no setting is stored or the stored one cannot be parsed.
    SetLang(GetLanguage(LanguageHelper::GetUserLanguage()));
}

std::optional<std::string> HotUpdateLanauage::Get(const std::string &key) {
    if (!loaded) return std::nullopt;
    // A key missing in the current language, or holding something other than a string, is tried in
    // the default language next.
    for (LanguageType lang : {_lang, _defaultLang})
        if (const JsonValue *texts = TextsOf(lang))
            if (const JsonValue *text = texts->Find(key); text && text->IsString()) return text->AsString();
    return key;
}

// Without a loaded table the text is empty, whereas an unknown key comes back as itself.
std::string HotUpdateLanauage::Text(const std::string &key) { return Get(key).value_or(""); }

void HotUpdateLanauage::SetLang(LanguageType lang) {
    _lang = lang;
    // A language without a page, or a panel that does not exist yet, leaves only _lang changed; a
    // panel created later is not told from here.
    auto page = LanguagePage(lang);
    if (page && StaticBgPanel::I) StaticBgPanel::I->SetLanguage(*page);
}

// Checks whether a language has any object in the table, not single keys, so Get may still fall
// back for one text.
LanguageType HotUpdateLanauage::GetUsingLang() {
    if (!loaded) return LanguageType::NONE;
    if (TextsOf(_lang)) return _lang;
    if (TextsOf(_defaultLang)) return _defaultLang;
    return LanguageType::NONE;
}

LanguageType HotUpdateLanauage::GetLanguage(int type) {
    // Numbers 1 to 11 except VI are taken as they are. Others, such as 0 or 12, give the system's
    // language, which is also stored as the user's choice.
    if (type >= 1 && type <= 11 && type != static_cast<int>(LanguageType::VI)) return static_cast<LanguageType>(type);
    LanguageType lang = FromSystemLanguage(Application::SystemLanguage());
    LanguageHelper::SetUserLanguage(static_cast<int>(lang));
    return lang;
}

LanguageType HotUpdateLanauage::FromSystemLanguage(SystemLanguage language) {
    switch (language) {
    // Chinese without a named script is treated as traditional.
    case SystemLanguage::Chinese: return LanguageType::ZH_TW;
    case SystemLanguage::ChineseSimplified: return LanguageType::ZH_CN;
    case SystemLanguage::ChineseTraditional: return LanguageType::ZH_TW;
    case SystemLanguage::English: return LanguageType::EN;
    case SystemLanguage::French: return LanguageType::FR;
    case SystemLanguage::German: return LanguageType::DE;
    case SystemLanguage::Japanese: return LanguageType::JA;
    case SystemLanguage::Korean: return LanguageType::KO;
    case SystemLanguage::Portuguese: return LanguageType::PT;
    case SystemLanguage::Russian: return LanguageType::RU;
    case SystemLanguage::Spanish: return LanguageType::KS;
    default: return LanguageType::EN;
    }
}

// Pages are written out one by one, so renumbering LanguageType does not move them. VI has a page
// although GetLanguage never returns it, because SetLang may be given it directly.
std::optional<int> HotUpdateLanauage::LanguagePage(LanguageType lang) {
    switch (lang) {
    case LanguageType::ZH_CN: return 1;
    case LanguageType::EN: return 2;
    case LanguageType::ZH_TW: return 3;
    case LanguageType::JA: return 4;
    case LanguageType::KO: return 5;
    case LanguageType::VI: return 6;
    case LanguageType::DE: return 7;
    case LanguageType::FR: return 8;
    case LanguageType::RU: return 9;
    case LanguageType::KS: return 10;
    case LanguageType::PT: return 11;
    default: return std::nullopt;
    }
}

} // namespace zemra
