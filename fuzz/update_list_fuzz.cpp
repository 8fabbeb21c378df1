// Update lists come from the CDN: whatever the parser accepts must be safe to act on, so every
// accepted entry is checked against the rules the first stage relies on.
#include "zemra/boot/detail/cdn_names.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/files.h"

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
        if (last.empty() || last == "." || zemra::detail::IsReservedPersistentName(last)) std::abort();
        if (zemra::detail::HasControlCharacter(entry.fileName)) std::abort();
        if (entry.hash && !zemra::detail::IsMd5Hex(*entry.hash)) std::abort();
        if (entry.size && *entry.size < 0) std::abort();
        zemra::Files::JoinUnder("/data", entry.fileName); // throws for a name that climbs out
    }
    return 0;
}
