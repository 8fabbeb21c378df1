// Update lists come from the CDN: whatever the parser accepts must be safe to act on, so every
// accepted entry is checked against the rules the first stage relies on, written out again here.
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/files.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string error;
    auto list = zemra::InitializeRequest::ParseList(std::string(reinterpret_cast<const char *>(data), size), error);
    if (!list) {
        if (error.empty()) std::abort(); // a refusal always says why
        return 0;
    }
    for (const auto &entry : list->list) {
        std::string last = zemra::Files::GetFileName(entry.fileName);
        if (last.empty() || last == "." || last == "prefs.json" || last.find(".part-") != std::string::npos) {
            // ".part-" may appear in a name, just not as a download temporary's six-character suffix.
            if (!(last.find(".part-") != std::string::npos && last.size() - last.rfind(".part-") != 12)) std::abort();
        }
        for (unsigned char c : entry.fileName)
            if (c < 0x20 || c == 0x7F) std::abort();
        if (entry.hash) {
            if (entry.hash->size() != 32) std::abort();
            for (unsigned char c : *entry.hash)
                if (!std::isxdigit(c)) std::abort();
        }
        if (entry.size && *entry.size < 0) std::abort();
        zemra::Files::JoinUnder("/data", entry.fileName); // throws for a name that climbs out
    }
    return 0;
}
