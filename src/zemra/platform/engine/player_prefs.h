// The engine's stored preferences: a typed key -> value store (int, float or string) kept in one
// JSON file, Application::PersistentDataPath() + "/prefs.json", read on first use and written
// atomically by Save() only. Save() failures are logged errors, never exceptions. Main thread
// only; the host saves at shutdown.
#pragma once

#include <string>

namespace zemra {

// A crash mid-write leaves the previous file (temporary file, fsync, rename). A key holds one value
// of one kind: reading it as another kind returns the default, setting it as another kind replaces
// it. A corrupt file is moved aside (prefs.json.corrupt, or .corrupt.1, ...) with a log warning and
// an empty store is used.
class PlayerPrefs {
public:
    // The file: {"version": 1, "entries": {"<key>": {"type": "int" | "float" | "string", "value": V}}},
    // keys sorted; a non-finite float is stored as the text "NaN", "Infinity" or "-Infinity".
    static constexpr const char *FileName = "prefs.json";

    static int GetInt(const std::string &key, int defaultValue = 0);
    static float GetFloat(const std::string &key, float defaultValue = 0.0f);
    static std::string GetString(const std::string &key, const std::string &defaultValue = "");
    static void SetInt(const std::string &key, int value);
    static void SetFloat(const std::string &key, float value);
    // Text must be valid UTF-8 (the file is JSON): anything else throws ZemraException
    // "PlayerPrefs.SetString: the value of key '<key>' is not valid UTF-8" (likewise for a key).
    static void SetString(const std::string &key, const std::string &value);
    static bool HasKey(const std::string &key);
    static void DeleteKey(const std::string &key);
    static void DeleteAll();

    // Writes the store when it has changed since it was read or last saved; creates the persistent
    // folder if needed. Returns false (and logs an error) when nothing could be stored, e.g. with no
    // persistent folder; the changes then stay in memory and a later Save() tries again.
    static bool Save();
    static bool HasUnsavedChanges();
    // Drops unsaved changes and reads the file again, as a restart would.
    static void Reload();
    // Where the store lives: persistent folder + "/prefs.json", "" without a persistent folder.
    // When the persistent folder changes, the next use saves pending changes to the old file,
    // then reads the new one.
    static std::string FilePath();
};

} // namespace zemra
