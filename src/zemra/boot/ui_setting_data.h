// The game's stored settings as the boot reads them: the "UserSetting" string preference holds
// JSON such as {"LanType": 3}. Parse refuses text that is not such an object (the caller then
// ignores the setting). Plain value type.
#pragma once

#include "zemra/boot/language_type.h"

#include <optional>
#include <string>

namespace zemra {

struct UISettingData {
    static constexpr const char *PrefKey = "UserSetting";

    LanguageType LanType = LanguageType::ZH_CN;

    // A missing "LanType" keeps the default; one that is not a 32-bit integer is an error.
    static std::optional<UISettingData> Parse(const std::string &json, std::string &error);
};

} // namespace zemra
