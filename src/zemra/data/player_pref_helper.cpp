/*
 * Each typed read and write here goes through text in PlayerPrefs: Set turns the value into its
 * Text form, and Get parses that form back, so both sides must keep to the same format.
 */
#include "zemra/data/player_pref_helper.h"

#include "zemra/base/format.h"
#include "zemra/data/detail/number_text.h"
#include "zemra/platform/engine/player_prefs.h"

namespace zemra {

// At most seven significant digits survive, so a stored 16777216 reads back as 16777220.
std::string PlayerPrefHelper::Text(float value) { return FloatText(value); }

std::string PlayerPrefHelper::Get(const std::string &key, const std::string &defaultValue) {
    return PlayerPrefs::GetString(key, defaultValue);
}

int32_t PlayerPrefHelper::Get(const std::string &key, int32_t defaultValue) {
    // An absent key yields the default's own text, which parses back to it; value_or covers a key
    // whose text is no integer, such as "abc".
    return detail::ParseInt32Text(PlayerPrefs::GetString(key, Text(defaultValue))).value_or(defaultValue);
}

bool PlayerPrefHelper::Get(const std::string &key, bool defaultValue) {
    return detail::ParseBoolText(PlayerPrefs::GetString(key, Text(defaultValue))).value_or(defaultValue);
}

float PlayerPrefHelper::Get(const std::string &key, float defaultValue) {
    return detail::ParseFloatText(PlayerPrefs::GetString(key, Text(defaultValue))).value_or(defaultValue);
}

void PlayerPrefHelper::Set(const std::string &key, const std::string &data) { PlayerPrefs::SetString(key, data); }
void PlayerPrefHelper::Set(const std::string &key, int32_t data) { PlayerPrefs::SetString(key, Text(data)); }
void PlayerPrefHelper::Set(const std::string &key, bool data) { PlayerPrefs::SetString(key, Text(data)); }
void PlayerPrefHelper::Set(const std::string &key, float data) { PlayerPrefs::SetString(key, Text(data)); }

void PlayerPrefHelper::Delete(const std::string &saveKey) { PlayerPrefs::DeleteKey(saveKey); }

} // namespace zemra
