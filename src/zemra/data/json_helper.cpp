/*
 * Converts JSON arrays into typed vectors, and a JSON integer into a DateTime. Each public
 * overload picks an element converter by its vector type and passes it to Replace or Append, which
 * both go through Converted. The two differ in what becomes of the vector's old contents, and
 * strings also use a different converter in each family.
 */
#include "zemra/data/json_helper.h"

#include "zemra/base/format.h"

namespace zemra {
namespace {

// `operation` only names the public method in the error text.
const std::vector<JsonValue> &ElementsOf(const JsonValue &data, const char *operation) {
    if (!data.IsArray())
        throw JsonException(
            format("JsonHelper.{0}: the JSON value is {1}, not Array", operation, ToString(data.Type())));
    return data.Elements();
}

uint8_t ToByte(const JsonValue &value) {
    int32_t number = value.ToInt32();
    // The range is tested on the int32, before narrowing; otherwise 256 would be stored as 0.
    if (number < 0 || number > 255) throw JsonException(format("JSON value {0} does not fit a byte", number));
    return static_cast<uint8_t>(number);
}

// Every element converts before anything is stored, so a bad element leaves the target alone.
template <typename T, typename Convert>
std::vector<T> Converted(const JsonValue &data, const char *operation, Convert convert) {
    const auto &elements = ElementsOf(data, operation);
    std::vector<T> values;
    values.reserve(elements.size());
    for (const auto &element : elements) values.push_back(convert(element));
    return values;
}

template <typename T, typename Convert> void Replace(const JsonValue &data, std::vector<T> &array, Convert convert) {
    // The old elements are dropped: a vector holding 9, 9 that reads [1] ends as just 1, where
    // Append would leave 9, 9, 1.
    array = Converted<T>(data, "ReadArray", convert);
}

template <typename T, typename Convert> void Append(const JsonValue &data, std::vector<T> &list, Convert convert) {
    auto values = Converted<T>(data, "ReadList", convert);
    // `values` is a local about to be discarded, so its strings are moved instead of copied.
    list.insert(list.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
}

// Each of these has a single signature, so its bare name can be passed as the Convert argument.
int32_t ToInt32(const JsonValue &value) { return value.ToInt32(); }
float ToFloat(const JsonValue &value) { return value.ToFloat(); }
std::string ToText(const JsonValue &value) { return value.Text(); }
std::string ToStringValue(const JsonValue &value) { return value.AsString(); }

} // namespace

void JsonHelper::ReadArray(const JsonValue &data, std::vector<uint8_t> &array) { Replace(data, array, ToByte); }
void JsonHelper::ReadArray(const JsonValue &data, std::vector<int32_t> &array) { Replace(data, array, ToInt32); }
void JsonHelper::ReadArray(const JsonValue &data, std::vector<float> &array) { Replace(data, array, ToFloat); }
// Stricter than the string ReadList: ToStringValue takes JSON strings, while ToText there accepts
// an element of any kind.
void JsonHelper::ReadArray(const JsonValue &data, std::vector<std::string> &array) {
    Replace(data, array, ToStringValue);
}

void JsonHelper::ReadList(const JsonValue &array, std::vector<uint8_t> &list) { Append(array, list, ToByte); }
void JsonHelper::ReadList(const JsonValue &array, std::vector<int32_t> &list) { Append(array, list, ToInt32); }
void JsonHelper::ReadList(const JsonValue &array, std::vector<float> &list) { Append(array, list, ToFloat); }
void JsonHelper::ReadList(const JsonValue &array, std::vector<std::string> &list) { Append(array, list, ToText); }

std::vector<int32_t> JsonHelper::ReadList(const JsonValue &array) {
    std::vector<int32_t> list;
    // Appending to an empty list yields exactly the converted elements; if one fails, the
    // exception leaves and no partial list is returned.
    ReadList(array, list);
    return list;
}

// An integer outside the DateTime range ends in the ZemraException of FromTicks.
DateTime JsonHelper::ToDateTime(const JsonValue &data) { return DateTime::FromTicks(data.ToInt64()); }

} // namespace zemra
