// Reads the bytes of an ELF shared object built for this machine, checking every offset against
// the bytes, so that a code image can be inspected before any of it runs: a named section, and
// whether the loader can map it without reading past the file.
#pragma once

#include <string>
#include <string_view>

namespace zemra::detail {

struct ElfSection {
    std::string_view bytes; // the section's contents; empty with `error` set on failure
    std::string error;
};

ElfSection FindElfSection(std::string_view image, std::string_view name);

// Checks what the system loader trusts before it maps an image: the program headers, each loaded
// segment and the dynamic section lie inside the file, and the dynamic section's tables lie
// inside the loaded segments. Returns the reason it is damaged, empty when the checks pass.
std::string CheckElfLoadable(std::string_view image);

} // namespace zemra::detail
