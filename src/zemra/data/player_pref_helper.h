// Typed get/set over the engine's stored preferences, every value kept as text: strings as they
// are, int32 in decimal, bools "True"/"False" (read in any case), floats as general text with at
// most 7 significant digits. A missing key or text that does not parse reads as the default.
// Writes go to the preference store at once; the host saves it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

namespace zemra {

class PlayerPrefHelper {
public:
    static std::string Get(const std::string &key, const std::string &defaultValue);
    static std::string Get(const std::string &key, const char *defaultValue) {
        return Get(key, std::string(defaultValue));
    }
    static int32_t Get(const std::string &key, int32_t defaultValue);
    static bool Get(const std::string &key, bool defaultValue);
    static float Get(const std::string &key, float defaultValue);

    // Text must be valid UTF-8 (the store is a JSON file); anything else throws ZemraException.
    static void Set(const std::string &key, const std::string &data);
    static void Set(const std::string &key, const char *data) { Set(key, std::string(data)); }
    static void Set(const std::string &key, int32_t data);
    static void Set(const std::string &key, bool data);
    static void Set(const std::string &key, float data);

    static void Delete(const std::string &saveKey);

    // The text forms above.
    static std::string Text(int32_t value) { return std::to_string(value); }
    static std::string Text(bool value) { return value ? "True" : "False"; }
    static std::string Text(float value);
};

} // namespace zemra
