// The JSON value every parser and writer of Zemra shares: null, boolean, 32-bit and 64-bit
// integers, double, string, array and an object that keeps its keys in insertion order. Text is
// parsed by nlohmann-json into this tree (nesting deeper than MaxDepth is refused) and written
// compact by our own writer, UTF-8 as is. Misuse (a missing key, the wrong kind, an index out of
// range) throws JsonException; Parse throws it for malformed text, TryParse reports instead.
// Values are plain data: copy, move, compare; no threads of their own.
#pragma once

#include "zemra/core/zemra_exception.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace zemra {

enum class JsonType { None, Object, Array, String, Int, Long, Double, Boolean };
std::string ToString(JsonType type);

class JsonException : public ZemraException {
public:
    using ZemraException::ZemraException;
};

class JsonValue {
public:
    static constexpr int MaxDepth = 512;

    JsonValue() = default;
    JsonValue(const JsonValue &other);
    JsonValue &operator=(const JsonValue &other);
    JsonValue(JsonValue &&other) noexcept;
    JsonValue &operator=(JsonValue &&other) noexcept;
    ~JsonValue();
    JsonValue(std::nullptr_t) {}
    JsonValue(bool value) : _type(JsonType::Boolean) { _scalar.boolean = value; }
    // An integer that fits 32 bits is an Int, a larger one a Long, as the parser reads them back;
    // an unsigned value past the 64-bit range becomes a Double.
    template <std::integral T>
    requires(!std::same_as<T, bool>) JsonValue(T value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
            if (value > static_cast<T>(INT64_MAX)) {
                _type = JsonType::Double;
                _scalar.real = static_cast<double>(value);
                return;
            }
        }
        SetInteger(static_cast<int64_t>(value));
    }
    JsonValue(double value) : _type(JsonType::Double) { _scalar.real = value; }
    JsonValue(float value) : JsonValue(static_cast<double>(value)) {}
    JsonValue(std::string value) : _type(JsonType::String), _string(std::move(value)) {}
    JsonValue(std::string_view value) : JsonValue(std::string(value)) {}
    JsonValue(const char *value) : JsonValue(std::string(value)) {}

    static JsonValue NewArray();
    static JsonValue NewObject();

    static JsonValue Parse(std::string_view text);
    // Nullopt for malformed text, with the parser's message in `error` when given.
    static std::optional<JsonValue> TryParse(std::string_view text, std::string *error = nullptr);
    // Compact text: no blanks; non-ASCII written as UTF-8, ill-formed UTF-8 replaced by U+FFFD.
    std::string ToJson() const;
    void WriteTo(std::string &out) const;

    JsonType Type() const { return _type; }
    bool IsNull() const { return _type == JsonType::None; }
    bool IsObject() const { return _type == JsonType::Object; }
    bool IsArray() const { return _type == JsonType::Array; }
    bool IsString() const { return _type == JsonType::String; }
    bool IsInt() const { return _type == JsonType::Int; }
    bool IsLong() const { return _type == JsonType::Long; }
    bool IsDouble() const { return _type == JsonType::Double; }
    bool IsBoolean() const { return _type == JsonType::Boolean; }
    bool IsInteger() const { return IsInt() || IsLong(); }
    bool IsNumber() const { return IsInteger() || IsDouble(); }

    // Conversions: ToInt32 takes Int, ToInt64 Int or Long, ToDouble/ToFloat any number, ToBool a
    // Boolean, AsString a String; anything else throws "JSON value is <kind>, not <wanted>".
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    double ToDouble() const;
    float ToFloat() const { return static_cast<float>(ToDouble()); }
    bool ToBool() const;
    const std::string &AsString() const;
    // The text form used in sign texts and lists: a string itself, integers in decimal, booleans
    // "True"/"False", doubles in the shortest round-trip form, "JsonData array"/"JsonData object",
    // and "" for null.
    std::string Text() const;

    // Elements of an array or members of an object; 0 for other kinds.
    size_t Count() const;

    // Arrays. SetArray turns any value into an empty array (as before an append of a fresh list).
    void SetArray();
    void Append(JsonValue value); // on null, first becomes an array
    const JsonValue &At(size_t index) const;
    JsonValue &At(size_t index);
    const std::vector<JsonValue> &Elements() const;

    // Objects. At(key) throws the missing-key error "The given key was not present in the
    // dictionary: <key>"; Set inserts at the end or replaces in place (on null, first becomes an object).
    bool Has(std::string_view key) const { return Find(key) != nullptr; }
    const JsonValue *Find(std::string_view key) const;
    JsonValue *Find(std::string_view key);
    const JsonValue &At(std::string_view key) const;
    JsonValue &At(std::string_view key);
    const JsonValue &operator[](std::string_view key) const { return At(key); }
    const JsonValue &operator[](size_t index) const { return At(index); }
    JsonValue &Set(std::string_view key, JsonValue value);
    std::vector<std::string> Keys() const;
    // Members by position, in key order (i below Count()).
    const std::string &KeyAt(size_t index) const;
    const JsonValue &ValueAt(size_t index) const;

    bool operator==(const JsonValue &other) const;

private:
    void SetInteger(int64_t value);
    void Expect(JsonType type, const char *wanted) const;
    void Ensure(JsonType type, const char *wanted);

    JsonType _type = JsonType::None;
    union {
        bool boolean;
        int64_t integer;
        double real;
    } _scalar{};
    std::string _string;
    std::vector<JsonValue> _array;  // elements of an array, or the values of an object
    std::vector<std::string> _keys; // keys of an object, parallel to _array
    // Key lookup of large objects; built on first lookup, never copied (a copy rebuilds its own).
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
    };
    using KeyIndex = std::unordered_map<std::string, size_t, KeyHash, std::equal_to<>>;
    static constexpr size_t IndexThreshold = 16;
    mutable std::unique_ptr<KeyIndex> _index;
};

} // namespace zemra
