/*
 * Examines a 64-bit ELF shared object held in memory, without mapping or running it. One entry
 * point finds a section by name and returns its bytes; the other follows the program headers and
 * the dynamic section to the tables a dynamic loader would read, and gives the first reason to
 * refuse the file. Both start from the same header check, and an empty error string means success.
 * The order in the second matters: segments come first, then the dynamic entries, then the string
 * table size and symbol count that later checks use as limits.
 */
#include "zemra/platform/hotcode/detail/elf_section.h"

#include <cstring>
#include <elf.h>
#include <algorithm>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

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

// Subtracts instead of adding, because offset + size could wrap: an offset of 2^64-8 with size 16
// would sum to 8 and seem to fit.
bool Fits(std::string_view image, uint64_t offset, uint64_t size) {
    return offset <= image.size() && size <= image.size() - offset;
}

// The ELF header of a shared object for this machine, or the reason there is none.
std::string ReadHeader(std::string_view image, Elf64_Ehdr &header) {
    if (image.size() < SELFMAG || std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) return "not an ELF file";
    if (image.size() < sizeof(Elf64_Ehdr)) return "the ELF header is cut short";
    std::memcpy(&header, image.data(), sizeof header);
    // The class and byte order decide the layout of the remaining fields, so they are checked
    // before the type and machine are read.
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return "not a 64-bit little-endian ELF file";
    if (header.e_type != ET_DYN) return "not an ELF shared object";
    if (header.e_machine != kMachine) return "built for another machine";
    return {};
}

// Does no bounds check: the caller must have shown that the whole value lies in the image. The
// copy allows offsets that are not aligned for T.
template <typename T> T At(std::string_view image, uint64_t offset) {
    T value;
    std::memcpy(&value, image.data() + offset, sizeof value);
    return value;
}

} // namespace

// Returns the first section of that name as a view into the image, so the image must outlive the
// result. CheckElfLoadable relies on this when it turns the view back into a file offset.
ElfSection FindElfSection(std::string_view image, std::string_view name) {
    Elf64_Ehdr header;
    if (std::string why = ReadHeader(image, header); !why.empty()) return Fail(why);
    // Entries are read at a stride of sizeof(Elf64_Shdr), so another entry size is refused. The
    // whole table is shown to fit here, which is what lets the lambda below copy entries without
    // checks.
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
        // A section whose name offset is out of range is passed over, not reported, so it does not
        // stop the search for the wanted one.
        if (entry.sh_name >= nameTable.size()) continue;
        std::string_view entryName = nameTable.substr(entry.sh_name);
        // Names end at a zero byte; without one, find returns npos and the name runs to the end of
        // the table.
        entryName = entryName.substr(0, entryName.find('\0'));
        if (entryName != name) continue;
        // A NOBITS section occupies no bytes in the file, so its offset and size describe nothing
        // that could be returned.
        if (entry.sh_type == SHT_NOBITS || !Fits(image, entry.sh_offset, entry.sh_size))
            return Fail("the ELF section " + std::string(name) + " is damaged");
        return ElfSection{image.substr(entry.sh_offset, entry.sh_size), {}};
    }
    return Fail("no " + std::string(name) + " section");
}

// Returns an empty string when all checks pass, otherwise the first reason found.
std::string CheckElfLoadable(std::string_view image) {
    Elf64_Ehdr header;
    if (std::string why = ReadHeader(image, header); !why.empty()) return why;
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum == 0 || header.e_phnum >= PN_XNUM ||
        !Fits(image, header.e_phoff, uint64_t{header.e_phnum} * sizeof(Elf64_Phdr)))
        return "the ELF program headers are damaged";
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    // Bounds each address and size to 4 GiB, so the end of a segment is at most 2^33 and sums with
    // 64-bit addresses stay far from wrapping.
    constexpr uint64_t MaxSegment = uint64_t{1} << 32;
    for (size_t i = 0; i < header.e_phnum; ++i) {
        auto segment = At<Elf64_Phdr>(image, header.e_phoff + i * sizeof(Elf64_Phdr));
        if (segment.p_type == PT_LOAD) {
            // An alignment of 0 or 1 asks for nothing. Otherwise it must be a power of two, and
            // file offset and address must agree modulo it, as mapping whole pages requires:
            // offset 0x2E10 and address 0x3E10 agree for 0x1000.
            bool aligned = segment.p_align <= 1 || ((segment.p_align & (segment.p_align - 1)) == 0 &&
                                                    segment.p_offset % segment.p_align == segment.p_vaddr % segment.p_align);
            // The file part may be smaller than the memory part, the rest being zero-filled, but
            // never larger.
            if (!Fits(image, segment.p_offset, segment.p_filesz) || segment.p_filesz > segment.p_memsz ||
                segment.p_memsz > MaxSegment || segment.p_vaddr > MaxSegment || !aligned)
                return "an ELF loaded segment lies outside the file";
            loads.push_back(segment);
        } else if (segment.p_type == PT_DYNAMIC) {
            // A second dynamic segment would leave open which one counts. A size of whole entries
            // keeps the last read of the loops below inside the segment.
            if (dynamic || !Fits(image, segment.p_offset, segment.p_filesz) || segment.p_filesz % sizeof(Elf64_Dyn))
                return "the ELF dynamic section is damaged";
            dynamic = segment;
        }
    }
    if (loads.empty()) return "the ELF file has no loaded segment";
    if (!dynamic) return "the ELF file has no dynamic section";
    // Addresses the loader reads must be backed by file bytes of a loaded segment.
    auto inFile = [&](uint64_t address, uint64_t size) {
        // The range must lie within one segment, and size is compared first so that the
        // subtraction cannot wrap. With 0x200 file bytes at 0x1000, address 0x11F8 passes for size
        // 8 and fails for size 9.
        for (const auto &load : loads)
            if (address >= load.p_vaddr && size <= load.p_filesz && address - load.p_vaddr <= load.p_filesz - size)
                return true;
        return false;
    };
    std::unordered_map<int64_t, uint64_t> values;
    bool ended = false;
    for (uint64_t at = dynamic->p_offset; at < dynamic->p_offset + dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        auto entry = At<Elf64_Dyn>(image, at);
        if (entry.d_tag == DT_NULL) {
            ended = true;
            break;
        }
        // A repeated tag keeps its last value. That is normal for DT_NEEDED, which is why the end
        // of this function walks the entries again.
        values[entry.d_tag] = entry.d_un.d_val;
    }
    // The loader stops at DT_NULL, not at the segment's size, so a list without one would be read
    // past its end.
    if (!ended) return "the ELF dynamic section has no end";
    auto value = [&](int64_t tag) -> std::optional<uint64_t> {
        auto found = values.find(tag);
        return found == values.end() ? std::nullopt : std::optional<uint64_t>(found->second);
    };
    struct Table {
        int64_t address, size;
        const char *name;
    } tables[] = {
        {DT_STRTAB, DT_STRSZ, "string table"},      {DT_RELA, DT_RELASZ, "relocations"},
        {DT_JMPREL, DT_PLTRELSZ, "PLT relocations"}, {DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "initialisers"},
        {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "finalisers"},
    };
    for (const auto &table : tables) {
        auto address = value(table.address);
        if (!address) continue;
        // A missing size counts as zero, but the address must still fall within or at the end of a
        // segment's file bytes.
        uint64_t size = value(table.size).value_or(0);
        if (size > MaxSegment || !inFile(*address, size))
            return std::string("the ELF ") + table.name + " lie outside the loaded segments";
    }
    // Relocations are writes the loader makes without looking: each must land inside the image.
    auto inImage = [&](uint64_t address, uint64_t size) {
        // Measures against the memory size, unlike inFile, because a relocation may well write
        // into the zero-filled part of a segment.
        for (const auto &load : loads)
            if (address >= load.p_vaddr && address - load.p_vaddr <= load.p_memsz && load.p_memsz - (address - load.p_vaddr) >= size)
                return true;
        return false;
    };
    auto fileOffset = [&](uint64_t address) {
        for (const auto &load : loads)
            if (address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz) return load.p_offset + (address - load.p_vaddr);
        // Zero is also the offset of the ELF header, so it does not signal failure; callers check
        // the address with inFile or compare the result.
        return uint64_t{0};
    };
    // Without a size entry the limit is zero, and the name offsets compared with it below are
    // refused.
    uint64_t strings = value(DT_STRSZ).value_or(0);
    // The relocation loop below reads RELA entries only, so packed ones would go unchecked.
    if (value(DT_RELR)) return "the ELF file uses packed relocations, which are not read here";
    // The symbol table's size is not in the dynamic section: take it from its section header and
    // check that every index the loader follows (hash chains, relocations) stays inside it, and
    // every name inside the string table.
    uint64_t symbols = 0;
    if (auto symtab = value(DT_SYMTAB)) {
        ElfSection dynsym = FindElfSection(image, ".dynsym");
        // The loader uses the dynamic entry, not the section header, so the section's size counts
        // only if both point at the same bytes of the file.
        if (!dynsym.error.empty() || dynsym.bytes.size() % sizeof(Elf64_Sym) != 0 ||
            fileOffset(*symtab) != static_cast<uint64_t>(dynsym.bytes.data() - image.data()) ||
            !inFile(*symtab, dynsym.bytes.size()))
            return "the ELF symbol table does not match its section";
        symbols = dynsym.bytes.size() / sizeof(Elf64_Sym);
        // Symbol 0 is the reserved null symbol, so its name is not checked.
        for (uint64_t i = 0; i < symbols; ++i)
            if (At<Elf64_Sym>(dynsym.bytes, i * sizeof(Elf64_Sym)).st_name >= strings && i > 0)
                return "an ELF symbol name lies outside its table";
    }
    if (auto hash = value(DT_GNU_HASH)) {
        // The fixed part is four 32-bit words, which must be readable before the counts in them
        // can size the rest.
        if (!inFile(*hash, 16)) return "the ELF hash table lies outside the loaded segments";
        uint64_t at = fileOffset(*hash);
        uint32_t buckets = At<uint32_t>(image, at), offset = At<uint32_t>(image, at + 4),
                 bloom = At<uint32_t>(image, at + 8);
        // Header, 8-byte bloom words, 4-byte buckets, then one chain word per symbol from offset
        // on. One bloom word, 3 buckets, offset 1 and 5 symbols make 16 + 8 + 12 + 16 = 52 bytes.
        // The widening to 64 bits keeps large counts from wrapping.
        uint64_t size = 16 + uint64_t{bloom} * 8 + uint64_t{buckets} * 4 + (symbols > offset ? (symbols - offset) * 4 : 0);
        // A lookup takes the hash modulo the bucket count, so zero buckets would divide by zero.
        if (buckets == 0 || offset > symbols || !inFile(*hash, size)) return "the ELF hash table is damaged";
        for (uint32_t i = 0; i < buckets; ++i) {
            uint32_t first = At<uint32_t>(image, at + 16 + uint64_t{bloom} * 8 + uint64_t{i} * 4);
            // Zero marks an empty bucket; other values are the first symbol of a chain, and
            // symbols below offset have no chain word.
            if (first != 0 && (first < offset || first >= symbols)) return "the ELF hash table is damaged";
        }
        // A chain ends at an entry with its low bit set; the last symbol's entry must end one.
        if (symbols > offset) {
            // Chains run through consecutive words, so a stop bit in the last word ends a walk
            // from any bucket checked above.
            uint64_t chains = at + 16 + uint64_t{bloom} * 8 + uint64_t{buckets} * 4;
            if ((At<uint32_t>(image, chains + (symbols - 1 - offset) * 4) & 1) == 0) return "the ELF hash table is damaged";
        }
    }
    if (auto hash = value(DT_HASH)) {
        if (!inFile(*hash, 8)) return "the ELF hash table lies outside the loaded segments";
        uint64_t at = fileOffset(*hash);
        uint32_t buckets = At<uint32_t>(image, at), chain = At<uint32_t>(image, at + 4);
        // In this older table the chain count equals the number of symbols, which ties it to the
        // count taken from .dynsym.
        if (chain != symbols || !inFile(*hash, 8 + (uint64_t{buckets} + chain) * 4)) return "the ELF hash table is damaged";
        // Buckets and chain words both hold symbol indices, so one loop covers the two arrays,
        // which lie back to back.
        for (uint64_t i = 0; i < uint64_t{buckets} + chain; ++i)
            if (At<uint32_t>(image, at + 8 + i * 4) >= symbols) return "the ELF hash table is damaged";
    }
    // One 16-bit version index per symbol.
    if (auto versions = value(DT_VERSYM); versions && !inFile(*versions, symbols * 2))
        return "the ELF symbol versions lie outside the loaded segments";
    // Version records are linked lists of offsets; each must stay inside the file-backed image.
    for (auto [tag, count, needs] : {std::tuple{DT_VERNEED, DT_VERNEEDNUM, true}, std::tuple{DT_VERDEF, DT_VERDEFNUM, false}}) {
        auto address = value(tag);
        if (!address) continue;
        uint64_t records = value(count).value_or(0), record = *address;
        // Caps the work a file can ask for, since the count comes from the file itself.
        if (records > 4096) return "the ELF version records are damaged";
        for (uint64_t r = 0; r < records; ++r) {
            if (!inFile(record, 16)) return "the ELF version records are damaged";
            uint64_t at = fileOffset(record);
            uint16_t auxCount = At<uint16_t>(image, at + 2 + (needs ? 0 : 2));
            uint32_t auxOffset = At<uint32_t>(image, at + (needs ? 8 : 12)), next = At<uint32_t>(image, at + (needs ? 12 : 16));
            if (needs && At<uint32_t>(image, at + 4) >= strings) return "the ELF version records are damaged";
            uint64_t aux = record + auxOffset;
            for (uint16_t a = 0; a < auxCount; ++a) {
                if (!inFile(aux, needs ? 16 : 8)) return "the ELF version records are damaged";
                uint64_t auxAt = fileOffset(aux);
                if (At<uint32_t>(image, auxAt + (needs ? 8 : 0)) >= strings) return "the ELF version records are damaged";
                uint32_t step = At<uint32_t>(image, auxAt + (needs ? 12 : 4));
                // A zero step marks the last entry of the list, even if the count promises more.
                if (step == 0) break;
                aux += step;
            }
            if (next == 0) break;
            record += next;
        }
    }
    for (auto [table, size] : {std::pair{DT_RELA, DT_RELASZ}, std::pair{DT_JMPREL, DT_PLTRELSZ}}) {
        auto address = value(table);
        if (!address) continue;
        // PLT relocations can come in two layouts, and the loop below reads only the one with
        // addends. A missing DT_PLTREL is taken as that one.
        if (table == DT_JMPREL && value(DT_PLTREL).value_or(DT_RELA) != DT_RELA) return "the ELF PLT relocations are not RELA";
        uint64_t bytes = value(size).value_or(0), at = fileOffset(*address);
        for (uint64_t done = 0; done + sizeof(Elf64_Rela) <= bytes; done += sizeof(Elf64_Rela)) {
            auto relocation = At<Elf64_Rela>(image, at + done);
            if (!inImage(relocation.r_offset, sizeof(uint64_t))) return "an ELF relocation writes outside the image";
            // Index 0 means the relocation needs no symbol, so it is accepted even when the file
            // has no symbol table.
            if (ELF64_R_SYM(relocation.r_info) >= std::max<uint64_t>(symbols, 1)) return "an ELF relocation names no symbol";
        }
    }
    // Asks for at least one byte, because inFile accepts size 0 just past a segment's end, as for
    // a version table when there are no symbols.
    for (int64_t tag : {DT_SYMTAB, DT_HASH, DT_GNU_HASH, DT_VERSYM, DT_VERNEED, DT_VERDEF})
        if (auto address = value(tag); address && !inFile(*address, 1))
            return "an ELF dynamic table lies outside the loaded segments";
    // These entries hold offsets into the string table, not addresses, so they are compared with
    // its size.
    for (int64_t tag : {DT_SONAME, DT_RPATH, DT_RUNPATH})
        if (auto offset = value(tag); offset && *offset >= strings) return "an ELF dynamic name lies outside its table";
    // A library has one DT_NEEDED entry per dependency and the map kept only the last, so each is
    // checked here from the file bytes.
    for (uint64_t at = dynamic->p_offset; at < dynamic->p_offset + dynamic->p_filesz; at += sizeof(Elf64_Dyn)) {
        auto entry = At<Elf64_Dyn>(image, at);
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_NEEDED && entry.d_un.d_val >= strings) return "an ELF dynamic name lies outside its table";
    }
    return {};
}

} // namespace zemra::detail
