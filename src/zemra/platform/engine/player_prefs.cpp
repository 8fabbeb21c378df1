/*
 * Keeps typed key-value preferences in memory and stores them as one JSON file in the persistent
 * folder. The accessors reach the single Store through Loaded, which reads the file on first use
 * and again when the folder changes. Setters only change memory and mark the store dirty; SaveTo
 * writes the whole map when asked or when the folder moves. Reading is strict: one bad entry makes
 * Parse reject the file, which Load then moves aside.
 */
#include "zemra/platform/engine/player_prefs.h"

#include "zemra/base/reset_registry.h"
#include "zemra/core/zemra_exception.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/formats/utf8.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <variant>

namespace zemra {
namespace {

using Json = nlohmann::json;
using Value = std::variant<int, float, std::string>;
// Parse accepts only this number, so raising it makes existing files count as corrupt.
constexpr int FormatVersion = 1;

struct Store {
    bool loaded = false;
    std::string folder; // the persistent folder the values came from
    std::string path;   // the file in it
    std::map<std::string, Value> values;
    // Memory holds changes that the file does not have yet.
    bool dirty = false;
};

Store &TheStore() {
    static Store store;
    // Drops unsaved changes without writing them; the next access loads from disk again.
    static const bool registered = ResetRegistry::Register("PlayerPrefs", [] { store = Store{}; });
    (void)registered;
    return store;
}

// Thrown while parsing and caught in Load. A type of its own keeps bad content, which moves the
// file aside, apart from a failed read, which leaves it in place.
struct CorruptFile {
    std::string reason;
};

float ParseFloat(const Json &value) {
    if (value.is_number()) return static_cast<float>(value.get<double>());
    if (value.is_string()) {
        // Non-finite floats have no JSON number form; they are stored as these three texts.
        const auto &text = value.get_ref<const std::string &>();
        if (text == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (text == "Infinity") return std::numeric_limits<float>::infinity();
        if (text == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    throw CorruptFile{"a float entry holds " + value.dump()};
}

Json FloatJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    // A double holds every float exactly, so the value survives the round trip through the file.
    return static_cast<double>(f);
}

std::map<std::string, Value> Parse(const std::string &text) {
    // The last argument turns parse exceptions off; bad text comes back as a discarded value.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw CorruptFile{"not JSON"};
    // The contains check comes first because [] on a non-const object inserts a missing key.
    if (!doc.is_object() || !doc.contains("entries") || !doc["entries"].is_object())
        throw CorruptFile{"no \"entries\" object"};
    if (!doc.contains("version") || doc["version"] != FormatVersion) throw CorruptFile{"unknown version"};
    std::map<std::string, Value> values;
    for (const auto &[key, entry] : doc["entries"].items()) {
        if (!entry.is_object() || !entry.contains("type") || !entry.contains("value"))
            throw CorruptFile{"entry '" + key + "' is not {\"type\", \"value\"}"};
        const Json &type = entry["type"];
        const Json &value = entry["value"];
        // The range check keeps get<int> from narrowing silently: 2147483648 fails it and falls
        // through to the final throw.
        if (type == "int" && value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max())
            values[key] = value.get<int>();
        else if (type == "float")
            values[key] = ParseFloat(value);
        else if (type == "string" && value.is_string())
            values[key] = value.get<std::string>();
        else
            throw CorruptFile{"entry '" + key + "' has a bad type or value"};
    }
    return values;
}

// The map is ordered by key, so equal preferences give identical text. An int 3 becomes {"type":
// "int", "value": 3}; the type is stored so that Parse can tell an int from a float.
std::string Serialize(const std::map<std::string, Value> &values) {
    Json entries = Json::object();
    for (const auto &[key, value] : values) {
        if (const int *i = std::get_if<int>(&value))
            entries[key] = {{"type", "int"}, {"value", *i}};
        else if (const float *f = std::get_if<float>(&value))
            entries[key] = {{"type", "float"}, {"value", FloatJson(*f)}};
        else
            entries[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    return Json{{"version", FormatVersion}, {"entries", std::move(entries)}}.dump(2) + "\n";
}

void MoveAside(const std::string &path, const std::string &reason) {
    std::string aside = path + ".corrupt";
    // Earlier corrupt files are kept: the names tried are ".corrupt", ".corrupt.1", ".corrupt.2"
    // and so on, with a limit so the search ends.
    for (int n = 1; Files::Exists(aside) && n < 1000; ++n) aside = path + ".corrupt." + std::to_string(n);
    if (std::rename(path.c_str(), aside.c_str()) == 0)
        LogConsole::Warning("PlayerPrefs: '" + path + "' is corrupt (" + reason + "); moved to '" + aside +
                            "'; starting with empty preferences");
    else
        LogConsole::Warning("PlayerPrefs: '" + path + "' is corrupt (" + reason +
                            ") and could not be moved aside; starting with empty preferences");
}

void Load(Store &store, const std::string &path) {
    // Set before reading, so a missing or unreadable file is not tried again on each access.
    store.loaded = true;
    store.folder = Application::PersistentDataPath();
    store.path = path;
    store.values.clear();
    store.dirty = false;
    // No folder or no file yet is the normal first start, so nothing is logged.
    if (path.empty() || !Files::Exists(path)) return;
    std::string text;
    try {
        text = Files::ReadAllText(path);
    } catch (const ZemraException &e) {
        LogConsole::Error("PlayerPrefs: " + e.Message() + "; starting with empty preferences");
        return;
    }
    try {
        store.values = Parse(text);
    } catch (const CorruptFile &corrupt) {
        MoveAside(path, corrupt.reason);
    }
}

bool SaveTo(Store &store) {
    // Nothing to write counts as success, even without a folder.
    if (!store.dirty) return true;
    if (store.path.empty()) {
        LogConsole::Error("PlayerPrefs: no persistent-data folder; preferences are kept in memory only");
        return false;
    }
    try {
        // WriteAllText needs an existing folder, and the persistent one may not have been created
        // yet.
        Files::CreateDirectory(Files::GetDirectoryName(store.path));
        Files::WriteAllText(store.path, Serialize(store.values));
    } catch (const ZemraException &e) {
        LogConsole::Error("PlayerPrefs: " + e.Message());
        return false;
    }
    // Cleared only after the write succeeded, so a failed save can be repeated.
    store.dirty = false;
    return true;
}

Store &Loaded() {
    Store &store = TheStore();
    // The path is compared on each access because the persistent folder can change while the
    // program runs.
    if (store.loaded && store.folder == Application::PersistentDataPath()) return store; // no allocation
    std::string path = PlayerPrefs::FilePath();
    if (store.loaded) {
        // The persistent folder moved: what was set so far is not lost. Pending changes go to the
        // old file, or, when there was no folder, on top of what the new file holds.
        if (store.path.empty() && store.dirty) {
            // Taken out first because Load clears the map. If a=1 was set without a folder and the
            // new file holds a=5 and b=2, the result is a=1 and b=2, marked dirty so the next save
            // writes it.
            auto pending = std::move(store.values);
            Load(store, path);
            for (auto &[key, value] : pending) store.values[key] = std::move(value);
            store.dirty = true;
            return store;
        }
        // The store still has the old path here, so pending changes go to the old file before Load
        // replaces them.
        SaveTo(store);
    }
    Load(store, path);
    return store;
}

template <typename T> T Get(const std::string &key, T defaultValue) {
    const auto &values = Loaded().values;
    auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // Types are not converted: a key stored as int 3 makes GetFloat return its default.
    const T *value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}

void Set(const std::string &key, Value value) {
    Store &store = Loaded();
    store.values[key] = std::move(value);
    // Set even when the value is the same as before; no comparison is made.
    store.dirty = true;
}

// The JSON library throws its own exception when it dumps invalid UTF-8, and SaveTo catches only
// ZemraException. Checking on entry reports the bad text at the call that set it.
void CheckUtf8(const std::string &key, const std::string &value) {
    if (!Utf8::IsValid(key)) throw ZemraException("PlayerPrefs.SetString: the key is not valid UTF-8");
    if (!Utf8::IsValid(value))
        throw ZemraException("PlayerPrefs.SetString: the value of key '" + key + "' is not valid UTF-8");
}

} // namespace

int PlayerPrefs::GetInt(const std::string &key, int defaultValue) { return Get<int>(key, defaultValue); }
float PlayerPrefs::GetFloat(const std::string &key, float defaultValue) { return Get<float>(key, defaultValue); }
std::string PlayerPrefs::GetString(const std::string &key, const std::string &defaultValue) {
    return Get<std::string>(key, defaultValue);
}

void PlayerPrefs::SetInt(const std::string &key, int value) {
    // Only the key is text here; the empty value passes the second check.
    CheckUtf8(key, {});
    Set(key, value);
}
void PlayerPrefs::SetFloat(const std::string &key, float value) {
    CheckUtf8(key, {});
    Set(key, value);
}
void PlayerPrefs::SetString(const std::string &key, const std::string &value) {
    CheckUtf8(key, value);
    Set(key, value);
}

// True whatever type is stored, so a getter of another type can still return its default.
bool PlayerPrefs::HasKey(const std::string &key) { return Loaded().values.count(key) != 0; }

void PlayerPrefs::DeleteKey(const std::string &key) {
    Store &store = Loaded();
    // erase returns 0 for a missing key, which leaves the store unchanged and not dirty.
    if (store.values.erase(key)) store.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    Store &store = Loaded();
    // Tested before clearing, since afterwards the map is empty in both cases.
    if (!store.values.empty()) store.dirty = true;
    store.values.clear();
}

bool PlayerPrefs::Save() { return SaveTo(Loaded()); }
bool PlayerPrefs::HasUnsavedChanges() { return Loaded().dirty; }
// Bypasses Loaded, so unsaved changes are thrown away rather than written first.
void PlayerPrefs::Reload() { Load(TheStore(), FilePath()); }

// An empty result means there is no folder: Load then starts empty and SaveTo refuses to write
// changes.
std::string PlayerPrefs::FilePath() {
    const std::string &folder = Application::PersistentDataPath();
    return folder.empty() ? std::string() : folder + "/" + FileName;
}

} // namespace zemra
