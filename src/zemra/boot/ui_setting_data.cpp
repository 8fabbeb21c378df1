/*
 * Turns the stored settings text into a UISettingData, or gives the reason for refusing it in the
 * error string, which success leaves untouched.
 */
#include "zemra/boot/ui_setting_data.h"

#include "zemra/platform/formats/json_value.h"

namespace zemra {

std::optional<UISettingData> UISettingData::Parse(const std::string &json, std::string &error) {
    std::string parseError;
    auto value = JsonValue::TryParse(json, &parseError);
    if (!value || !value->IsObject()) {
        error = value ? "not a JSON object" : parseError;
        return std::nullopt;
    }
    UISettingData data;
    // A null counts as missing, so {"LanType": null} gives the same result as {}.
    if (const JsonValue *type = value->Find("LanType"); type && !type->IsNull()) {
        if (type->Type() != JsonType::Int) {
            error = "\"LanType\" is not a 32-bit integer";
            return std::nullopt;
        }
        data.LanType = static_cast<LanguageType>(type->ToInt32());
    }
    return data;
}

} // namespace zemra
