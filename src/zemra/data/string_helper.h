// Text building for messages: composite formatting ("{0}", "{1}" ... placeholders, "{{" and "}}"
// for braces) and concatenation of the text forms of values, through one shared builder so that
// repeated calls do not grow new buffers; the result is a copy the caller owns. Text forms:
// strings as they are, booleans "True"/"False", characters (char16_t, char32_t) as themselves,
// integers in decimal, floats with at most 7 and doubles with at most 15 significant digits, and
// anything with a ToString() its own. Main thread only (the shared builder).
#pragma once

#include "zemra/base/format.h"
#include "zemra/base/type_registry.h"
#include "zemra/platform/formats/utf8.h"

#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zemra {

class StringHelper {
public:
    static std::string Format(std::string_view format, const std::vector<std::string> &args);
    template <typename... Args>
    requires(sizeof...(Args) > 0) static std::string Format(std::string_view format, const Args &...args) {
        return Format(format, std::vector<std::string>{Text(args)...});
    }

    template <typename... Args> static std::string Append(const Args &...args) {
        std::string &builder = Builder();
        builder.clear();
        (AppendText(builder, args), ...);
        return builder;
    }

    // The type's full name, or "<full name>.<name>" when `name` is not empty. A null type throws
    // ZemraException "type为空".
    static std::string GetFullName(const TypeInfo *type, std::string_view name = {});

    template <typename T> static std::string Text(const T &value) {
        std::string out;
        AppendText(out, value);
        return out;
    }

private:
    static std::string &Builder();

    template <typename T> static void AppendText(std::string &out, const T &value) {
        if constexpr (std::is_same_v<T, bool>) {
            out += value ? "True" : "False";
        } else if constexpr (std::is_convertible_v<const T &, std::string_view>) {
            out += std::string_view(value);
        } else if constexpr (std::is_same_v<T, char>) {
            out += value;
        } else if constexpr (std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t>) {
            Utf8::AppendCodePoint(out, value); // a character, not its number; a lone surrogate is U+FFFD
        } else if constexpr (std::is_same_v<T, float>) {
            out += FloatText(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            out += DoubleText(static_cast<double>(value));
        } else if constexpr (std::is_integral_v<T>) {
            out += std::to_string(value);
        } else if constexpr (std::is_enum_v<T>) {
            out += std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else if constexpr (requires { value.ToString(); }) {
            out += value.ToString();
        } else {
            out += fmt::format("{}", value);
        }
    }
};

} // namespace zemra
