/*
 * Keeps the chosen language in a static field and in an integer preference. Setting writes both
 * and saves at once; GetUserLanguage reads the preference and leaves LanType as it is, NONE until
 * assigned.
 */
#include "zemra/boot/language_helper.h"

#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/player_prefs.h"

namespace zemra {

LanguageType LanguageHelper::LanType = LanguageType::NONE;

namespace {
const bool registered = ResetRegistry::Register("LanguageHelper", [] { LanguageHelper::LanType = LanguageType::NONE; });
constexpr const char *PrefKey = "LanguageType";
} // namespace

void LanguageHelper::SetUserLanguage(int language) {
    LanType = static_cast<LanguageType>(language);
    PlayerPrefs::SetInt(PrefKey, language);
    PlayerPrefs::Save();
}

int LanguageHelper::GetUserLanguage() { return PlayerPrefs::GetInt(PrefKey, 0); }

} // namespace zemra
