// JSON conversions the framework and the game share, over JsonValue: text <-> value, JSON arrays
// <-> byte, int32, float and string arrays and lists, and date-times as their tick count. A value
// of the wrong kind (not an array, an element of the wrong kind, an integer that does not fit a
// byte) throws JsonException naming it; malformed text throws from ToObject. Any thread.
#pragma once

#include "zemra/data/date_time.h"
#include "zemra/platform/formats/json_value.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zemra {

class JsonHelper {
public:
    // Compact text.
    static std::string ToJson(const JsonValue &jsonData) { return jsonData.ToJson(); }
    static JsonValue ToObject(std::string_view jsonString) { return JsonValue::Parse(jsonString); }

    // A new array with element i converted from element i: bytes and int32 from JSON integers,
    // floats from any number, strings from JSON strings.
    static void ReadArray(const JsonValue &data, std::vector<uint8_t> &array);
    static void ReadArray(const JsonValue &data, std::vector<int32_t> &array);
    static void ReadArray(const JsonValue &data, std::vector<float> &array);
    static void ReadArray(const JsonValue &data, std::vector<std::string> &array);

    // Appends the converted elements; for strings each element's text form (any kind).
    static void ReadList(const JsonValue &array, std::vector<uint8_t> &list);
    static void ReadList(const JsonValue &array, std::vector<int32_t> &list);
    static void ReadList(const JsonValue &array, std::vector<float> &list);
    static void ReadList(const JsonValue &array, std::vector<std::string> &list);
    static std::vector<int32_t> ReadList(const JsonValue &array);

    template <typename T> static JsonValue WriteList(const std::vector<T> &list) {
        JsonValue array = JsonValue::NewArray();
        WriteList(list, array);
        return array;
    }
    // Makes `array` an array when it is not one, then appends the elements.
    template <typename T> static void WriteList(const std::vector<T> &list, JsonValue &array) {
        if (!array.IsArray()) array.SetArray();
        for (const auto &item : list) array.Append(JsonValue(item));
    }

    static JsonValue ToJson(DateTime dateTime) { return JsonValue(dateTime.Ticks()); }
    static DateTime ToDateTime(const JsonValue &data);
};

} // namespace zemra
