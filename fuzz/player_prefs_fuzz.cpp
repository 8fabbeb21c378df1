// Outside prefs files (whatever a previous run or a hand edit left): loading either reads the
// entries or moves the file aside and starts empty; it never crashes, and the store it yields
// saves and loads back to the same values.
#include "zemra/base/reset_registry.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/player_prefs.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string folder = [] {
        char pattern[] = "/tmp/zemra-prefs-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        zemra::LogConsole::SetStderr(false);
        return std::string(pattern);
    }();
    zemra::ResetForTests();
    zemra::LogConsole::SetStderr(false);
    zemra::Application::SetPersistentDataPath(folder);
    zemra::Files::DeleteDirectory(folder);
    zemra::Files::CreateDirectory(folder);
    zemra::Files::WriteAllText(zemra::PlayerPrefs::FilePath(),
                               std::string_view(reinterpret_cast<const char *>(data), size));

    bool kept = zemra::PlayerPrefs::HasKey("k");
    std::string text = zemra::PlayerPrefs::GetString("k", "\x01");
    int number = zemra::PlayerPrefs::GetInt("k", 7);
    zemra::PlayerPrefs::SetInt("fuzz-marker", 1);
    if (!zemra::PlayerPrefs::Save()) std::abort();
    zemra::PlayerPrefs::Reload();
    if (zemra::PlayerPrefs::HasKey("k") != kept || zemra::PlayerPrefs::GetString("k", "\x01") != text ||
        zemra::PlayerPrefs::GetInt("k", 7) != number || zemra::PlayerPrefs::GetInt("fuzz-marker") != 1)
        std::abort();
    return 0;
}
