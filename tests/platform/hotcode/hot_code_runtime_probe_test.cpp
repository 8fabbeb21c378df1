// Code images with the right hash but damaged or hostile bytes: refused before the system loader
// maps them, or caught by the probe process, never taking this process down.
#include "zemra/platform/hotcode/hot_code_runtime.h"

#include "zemra/platform/formats/md5.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/hotcode/detail/elf_section.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <random>

namespace zemra {
namespace {

const std::filesystem::path kPackage = std::filesystem::path(ZEMRA_BINARY_DIR) / "test-package";

std::string Image(const std::string &name) { return test::ReadFile(kPackage / "hotcode" / (name + ".so")); }

void LoadFrameworkMetadata() {
    ASSERT_EQ(HotCodeRuntime::Real().LoadMetadata(AotMetadataText(*FindAotModule("Zemra")), MetadataMode::Superset),
              MetadataLoadResult::Ok);
}

template <typename T> T Read(const std::string &bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}
template <typename T> void Write(std::string &bytes, size_t offset, const T &value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Applies `patch` to the first program header of `type`.
template <typename Patch> std::string PatchSegment(std::string image, uint32_t type, Patch patch) {
    auto header = Read<Elf64_Ehdr>(image, 0);
    for (size_t i = 0; i < header.e_phnum; ++i) {
        size_t at = header.e_phoff + i * sizeof(Elf64_Phdr);
        auto segment = Read<Elf64_Phdr>(image, at);
        if (segment.p_type != type) continue;
        patch(segment);
        Write(image, at, segment);
        return image;
    }
    ADD_FAILURE() << "no segment of type " << type;
    return image;
}

// Sets the value of the first dynamic entry with `tag`.
std::string PatchDynamic(std::string image, int64_t tag, uint64_t value) {
    auto header = Read<Elf64_Ehdr>(image, 0);
    for (size_t i = 0; i < header.e_phnum; ++i) {
        auto segment = Read<Elf64_Phdr>(image, header.e_phoff + i * sizeof(Elf64_Phdr));
        if (segment.p_type != PT_DYNAMIC) continue;
        for (size_t at = segment.p_offset; at < segment.p_offset + segment.p_filesz; at += sizeof(Elf64_Dyn)) {
            auto entry = Read<Elf64_Dyn>(image, at);
            if (entry.d_tag != tag) continue;
            entry.d_un.d_val = value;
            Write(image, at, entry);
            return image;
        }
    }
    ADD_FAILURE() << "no dynamic entry " << tag;
    return image;
}

TEST(HotCodeRuntimeTest, DamagedProgramHeadersAndDynamicSectionsAreRefused) {
    LoadFrameworkMetadata();
    std::string good = Image("TestGood");
    const uint64_t size = good.size();
    struct Case {
        const char *name;
        std::string bytes;
        const char *error;
    } cases[] = {
        {"Headers.so",
         [&] {
             std::string image = good;
             auto header = Read<Elf64_Ehdr>(image, 0);
             header.e_phoff = size - 8;
             Write(image, 0, header);
             return image;
         }(),
         "the ELF program headers are damaged"},
        {"Segment.so", PatchSegment(good, PT_LOAD, [&](Elf64_Phdr &s) { s.p_filesz = size * 2; }),
         "an ELF loaded segment lies outside the file"},
        {"Dynamic.so", PatchSegment(good, PT_DYNAMIC, [&](Elf64_Phdr &s) { s.p_offset = size; }),
         "the ELF dynamic section is damaged"},
        {"Strings.so", PatchDynamic(good, DT_STRSZ, uint64_t{1} << 40), "the ELF string table lie outside"},
        {"Relocations.so", PatchDynamic(good, DT_RELA, uint64_t{1} << 31), "the ELF relocations lie outside"},
        {"Needed.so", PatchDynamic(good, DT_NEEDED, uint64_t{1} << 30), "an ELF dynamic name lies outside its table"},
    };
    for (const auto &c : cases) {
        CodeLoadResult result = HotCodeRuntime::Real().LoadAssembly(c.name, c.bytes);
        EXPECT_FALSE(result.ok) << c.name;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.name << ": " << result.error;
    }
}

TEST(HotCodeRuntimeTest, AnImageThatHangsOrCrashesWhileLoadingFailsAndThisProcessGoesOn) {
    LoadFrameworkMetadata();
    HotCodeRuntime::SetLoadTimeLimit(1);
    CodeLoadResult hung = HotCodeRuntime::Real().LoadAssembly("TestHanging.so", Image("TestHanging"));
    EXPECT_FALSE(hung.ok);
    EXPECT_EQ(hung.error, "code image TestHanging.so: it did not finish loading within 1 s");
    HotCodeRuntime::SetLoadTimeLimit(60); // a sanitizer's crash report takes its time on a loaded machine
    CodeLoadResult crashed = HotCodeRuntime::Real().LoadAssembly("TestCrashing.so", Image("TestCrashing"));
    EXPECT_FALSE(crashed.ok);
    EXPECT_NE(crashed.error.find("code image TestCrashing.so: it crashed a test load"), std::string::npos)
        << crashed.error;
    // The good image still loads in this process.
    EXPECT_TRUE(HotCodeRuntime::Real().LoadAssembly("TestGood.so", Image("TestGood")).ok);
}

TEST(HotCodeRuntimeTest, WithoutTheProbeProgramNothingIsLoaded) {
    LoadFrameworkMetadata();
    HotCodeRuntime::SetProbeProgram("");
    CodeLoadResult result = HotCodeRuntime::Real().LoadAssembly("Unprobed.so", Image("TestCrashing"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error,
              "code image Unprobed.so: the image probe zemra-image-probe is not installed beside this program");
}

TEST(HotCodeRuntimeTest, ByteMutatedImagesNeverTakeThisProcessDown) {
    LoadFrameworkMetadata();
    HotCodeRuntime::SetLoadTimeLimit(1);
    // An image without an entry point, so that what is exercised is the system loader alone: the
    // bytes it reads before any code runs, the headers and the dynamic section with the tables it
    // points to (the code itself is vouched for by the list's hash and signature).
    const std::string good = Image("TestNoEntry");
    auto header = Read<Elf64_Ehdr>(good, 0);
    std::vector<std::pair<size_t, size_t>> areas = {{0, header.e_phoff + header.e_phnum * sizeof(Elf64_Phdr)}};
    for (size_t i = 0; i < header.e_phnum; ++i) {
        auto segment = Read<Elf64_Phdr>(good, header.e_phoff + i * sizeof(Elf64_Phdr));
        if (segment.p_type == PT_DYNAMIC) areas.emplace_back(segment.p_offset, segment.p_filesz);
    }
    for (const char *section : {".rela.dyn", ".rela.plt", ".dynsym", ".dynstr", ".gnu.hash"}) {
        auto found = detail::FindElfSection(good, section);
        if (found.error.empty()) areas.emplace_back(found.bytes.data() - good.data(), found.bytes.size());
    }
    std::mt19937 random(20261225);
    int refused = 0;
    for (int i = 0; i < 40; ++i) {
        std::string image = good;
        for (int n = 0; n < 3; ++n) {
            auto [start, size] = areas[random() % areas.size()];
            image[start + random() % size] = static_cast<char>(random());
        }
        // Each under its own name: every one is a new image to the runtime.
        CodeLoadResult result = HotCodeRuntime::Real().LoadAssembly("Mutant" + std::to_string(i) + ".so", image);
        if (!result.ok) ++refused;
    }
    RecordProperty("refused", refused);
}

} // namespace
} // namespace zemra
