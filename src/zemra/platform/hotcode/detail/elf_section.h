// Finds a named section in the bytes of an ELF shared object built for this machine, checking
// every offset against the bytes, so that a code image can be inspected before any of it runs.
#pragma once

#include <string>
#include <string_view>

namespace zemra::detail {

struct ElfSection {
    std::string_view bytes; // the section's contents; empty with `error` set on failure
    std::string error;
};

ElfSection FindElfSection(std::string_view image, std::string_view name);

} // namespace zemra::detail
