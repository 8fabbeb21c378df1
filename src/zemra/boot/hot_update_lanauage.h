// The boot texts in the player's language: a translation table from the built-in text resource
// "HotUpdateLang" ({"EN": {"<Chinese source text>": "<translation>"}, ...}), keyed by the
// Chinese source text, and the language chosen from the stored settings or the system language.
// Get falls back to the ZH_CN text, then to the key; without the table it returns nullopt. A
// table or stored setting that cannot be read is logged as a warning and left out, never fatal.
// Main thread only; reset between tests.
#pragma once

#include "zemra/boot/language_type.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/formats/json_value.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace zemra {

class HotUpdateLanauage {
public:
    static constexpr const char *ResourceName = "HotUpdateLang";

    static std::unordered_map<std::string, JsonValue> allLangStrings;
    static LanguageType _lang;
    static constexpr LanguageType _defaultLang = LanguageType::ZH_CN;

    // Loads the table and selects the language: from the "UserSetting" preference when it holds a
    // setting (the result is also stored as "LanguageType"), else from the stored "LanguageType".
    static void LoadLanguage();
    static std::optional<std::string> Get(const std::string &key);
    // Get, with an empty text for a missing table (what a text field then shows).
    static std::string Text(const std::string &key);
    // Switches the background panel's language page too, when the panel exists.
    static void SetLang(LanguageType lang);
    static LanguageType GetUsingLang();
    static bool IsLoaded();

    // A stored 1..11 other than VI is kept; anything else becomes the system language (stored).
    static LanguageType GetLanguage(int type);
    static LanguageType FromSystemLanguage(SystemLanguage language);
    // The background panel's page of a language; nullopt for NONE and End.
    static std::optional<int> LanguagePage(LanguageType lang);
};

} // namespace zemra
