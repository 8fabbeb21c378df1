#include "zemra/platform/hotcode/detail/elf_section.h"

#include <cstring>
#include <elf.h>

namespace zemra::detail {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "add this machine's ELF e_machine value"
#endif

ElfSection Fail(std::string error) { return ElfSection{{}, std::move(error)}; }

bool Fits(std::string_view image, uint64_t offset, uint64_t size) {
    return offset <= image.size() && size <= image.size() - offset;
}

} // namespace

ElfSection FindElfSection(std::string_view image, std::string_view name) {
    if (image.size() < SELFMAG || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return Fail("not an ELF file");
    if (image.size() < sizeof(Elf64_Ehdr)) return Fail("the ELF header is cut short");
    Elf64_Ehdr header;
    std::memcpy(&header, image.data(), sizeof header);
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Fail("not a 64-bit little-endian ELF file");
    if (header.e_type != ET_DYN) return Fail("not an ELF shared object");
    if (header.e_machine != kMachine) return Fail("built for another machine");
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum ||
        !Fits(image, header.e_shoff, uint64_t{header.e_shnum} * sizeof(Elf64_Shdr)))
        return Fail("the ELF section table is damaged");
    auto section = [&](size_t index) {
        Elf64_Shdr entry;
        std::memcpy(&entry, image.data() + header.e_shoff + index * sizeof(Elf64_Shdr), sizeof entry);
        return entry;
    };
    Elf64_Shdr names = section(header.e_shstrndx);
    if (!Fits(image, names.sh_offset, names.sh_size)) return Fail("the ELF section names are damaged");
    std::string_view nameTable = image.substr(names.sh_offset, names.sh_size);
    for (size_t i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr entry = section(i);
        if (entry.sh_name >= nameTable.size()) continue;
        std::string_view entryName = nameTable.substr(entry.sh_name);
        entryName = entryName.substr(0, entryName.find('\0'));
        if (entryName != name) continue;
        if (entry.sh_type == SHT_NOBITS || !Fits(image, entry.sh_offset, entry.sh_size))
            return Fail("the ELF section " + std::string(name) + " is damaged");
        return ElfSection{image.substr(entry.sh_offset, entry.sh_size), {}};
    }
    return Fail("no " + std::string(name) + " section");
}

} // namespace zemra::detail
