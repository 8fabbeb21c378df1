/*
 * Takes real code images built into the test package through HotCodeRuntime, from metadata to a
 * running behaviour. Metadata of the ahead-of-time modules an image requires has to be loaded
 * first; then LoadAssembly checks the image and runs its entry point, which registers types in the
 * TypeRegistry shared with this process. Loaded metadata, loaded images and the current runtime
 * are process-wide state, so the order of calls within a test matters, and ResetForTests is used
 * where a test needs a fresh start. Refusals are told apart by their error text.
 */
#include "zemra/platform/hotcode/hot_code_runtime.h"

#include "zemra/base/reset_registry.h"
#include "zemra/base/type_registry.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/engine/engine.h"
#include "zemra/platform/engine/log_console.h"
#include "zemra/platform/engine/scene_manager.h"
#include "zemra/platform/formats/md5.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/hotcode/aot_modules.h"
#include "zemra/platform/hotcode/code_image.h"
#include "zemra/platform/hotcode/detail/elf_section.h"

#include "support/fake_hot_code_runtime.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace zemra {
namespace {

// Written by the build, not by these tests, so the package must have been built before they run.
const std::filesystem::path kPackage = std::filesystem::path(ZEMRA_BINARY_DIR) / "test-package";

std::string Image(const std::string &name) { return test::ReadFile(kPackage / "hotcode" / (name + ".so")); }

// Expects Ok and not AlreadyLoaded, so call it at most once between resets. A failed ASSERT here
// leaves this helper only; the calling test goes on.
void LoadFrameworkMetadata() {
    const AotModule *framework = FindAotModule("Zemra");
    ASSERT_EQ(HotCodeRuntime::Real().LoadMetadata(AotMetadataText(*framework), MetadataMode::Superset),
              MetadataLoadResult::Ok);
}

// Applies `patch` to the manifest inside the image's bytes.
template <typename Patch> std::string PatchManifest(std::string image, Patch patch) {
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    auto section = detail::FindElfSection(image, kImageManifestSection);
    EXPECT_TRUE(section.error.empty()) << section.error;
    // The section is a view into `image`, so the distance between the pointers is the manifest's
    // offset in the file.
    auto offset = static_cast<size_t>(section.bytes.data() - image.data());
    ZemraImageManifest manifest;
    // Copied out and back instead of cast in place, since nothing guarantees that the offset suits
    // the struct's alignment.
    std::memcpy(&manifest, image.data() + offset, sizeof manifest);
    patch(manifest);
    std::memcpy(image.data() + offset, &manifest, sizeof manifest);
    return image;
}

TEST(HotCodeRuntimeTest, MetadataLoadReturnsTheDocumentedCodes) {
    // Has to exist before the loads below, to catch the warning about ABI 99.
    LogCapture log;
    // Known to the type registry but not an ahead-of-time module. This separates
    // OnlyAotModulesSupported from AotModuleNotFound, which is for a name nobody registered.
    TypeRegistry::RegisterModule("Test.NotAot");
    const AotModule &signIn = *FindAotModule("Zemra.SignIn");
    // The rows run in order and build on each other: the first loads Zemra.SignIn, and the next
    // two find it loaded, even with CRLF line ends and another mode. The last row names the same
    // module with mode 7 and must get InvalidMode, so a bad mode outranks AlreadyLoaded.
    struct Case {
        std::string bytes;
        MetadataMode mode;
        MetadataLoadResult expected;
        const char *name;
    } cases[] = {
        {AotMetadataText(signIn), MetadataMode::Superset, MetadataLoadResult::Ok, "Ok"},
        {AotMetadataText(signIn), MetadataMode::Superset, MetadataLoadResult::AlreadyLoaded, "AlreadyLoaded"},
        {"zemra-aot-metadata 1\r\nmodule Zemra.SignIn\r\nabi 1\r\n", MetadataMode::Consistent,
         MetadataLoadResult::AlreadyLoaded, "AlreadyLoaded"},
        {"\x7f"
         "ELF not metadata",
         MetadataMode::Superset, MetadataLoadResult::BadImage, "BadImage"},
        {"zemra-aot-metadata 1\nmodule Zemra.Store\nabi 99\n", MetadataMode::Superset, MetadataLoadResult::BadImage,
         "BadImage"},
        {"zemra-aot-metadata 1\nabi 1\n", MetadataMode::Superset, MetadataLoadResult::BadImage, "BadImage"},
        {"zemra-aot-metadata 2\nmodule Zemra\nabi 1\n", MetadataMode::Superset, MetadataLoadResult::NotImplemented,
         "NotImplemented"},
        {"zemra-aot-metadata 1\nmodule No.Such.Module\nabi 1\n", MetadataMode::Superset,
         MetadataLoadResult::AotModuleNotFound, "AotModuleNotFound"},
        {"zemra-aot-metadata 1\nmodule Test.NotAot\nabi 1\n", MetadataMode::Superset,
         MetadataLoadResult::OnlyAotModulesSupported, "OnlyAotModulesSupported"},
        {AotMetadataText(signIn), static_cast<MetadataMode>(7), MetadataLoadResult::InvalidMode, "InvalidMode"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(HotCodeRuntime::Real().LoadMetadata(c.bytes, c.mode), c.expected);
        EXPECT_EQ(ToString(c.expected), c.name);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "metadata is for ABI 99, and this framework has ABI 1"));
    // No row above yields this code, so just its name is checked.
    EXPECT_EQ(ToString(MetadataLoadResult::BadDebugSymbols), "BadDebugSymbols");
}

TEST(HotCodeRuntimeTest, BuildHelperWritesEveryAotMetadataFile) {
    // The ".so" is replaced, not extended, and the dots inside the module name stay.
    EXPECT_EQ(AotMetadataPath("Zemra.Tasks.Catalog.so"), "hotcode/Zemra.Tasks.Catalog.bytes");
    // Each module must be registered in this program and have a metadata file in the package. Ok
    // also shows that no two files name the same module, as the second would give AlreadyLoaded.
    for (const auto &module : kAotModules) {
        SCOPED_TRACE(module.name);
        EXPECT_TRUE(TypeRegistry::FindModule(std::string(module.name)));
        std::string text = test::ReadFile(kPackage / AotMetadataPath(module.fileName));
        EXPECT_EQ(HotCodeRuntime::Real().LoadMetadata(text, MetadataMode::Superset), MetadataLoadResult::Ok);
    }
}

TEST(HotCodeRuntimeTest, LoadsAnImageThatRegistersItsTypesInTheSharedRegistry) {
    LoadFrameworkMetadata();
    // An image loaded before, that stays mapped after failing, must not be taken for the next one.
    ASSERT_EQ(
        HotCodeRuntime::Real().LoadMetadata(AotMetadataText(*FindAotModule("Zemra.Store")), MetadataMode::Superset),
        MetadataLoadResult::Ok);
    // TestThrowing requires Zemra.Store as well, hence the extra metadata; without it the image
    // would be refused before its entry point ran and would not be mapped.
    EXPECT_FALSE(HotCodeRuntime::Real().LoadAssembly("Earlier.so", Image("TestThrowing")).ok);
    std::string image = Image("TestGood");
    CodeLoadResult loaded = HotCodeRuntime::Real().LoadAssembly("TestGood.so", image);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    const ModuleInfo *module = TypeRegistry::FindModule("Test.Good");
    ASSERT_TRUE(module);
    EXPECT_EQ(module->references, std::vector<std::string>{"Zemra"});
    // The type was registered by code inside the image, so finding it here shows that image and
    // process use one registry.
    const TypeInfo *greeter = TypeRegistry::FindByName("Greeter");
    ASSERT_TRUE(greeter);
    EXPECT_EQ(greeter->module, "Test.Good");

    // The same name with the same bytes counts as success, and alreadyLoaded tells the caller that
    // nothing new was loaded.
    CodeLoadResult again = HotCodeRuntime::Real().LoadAssembly("TestGood.so", image);
    EXPECT_TRUE(again.ok);
    EXPECT_TRUE(again.alreadyLoaded);

    // The same name with other bytes must fail, because the first image's code stays in place.
    CodeLoadResult other = HotCodeRuntime::Real().LoadAssembly("TestGood.so", Image("TestThrowing"));
    EXPECT_FALSE(other.ok);
    EXPECT_NE(other.error.find("already loaded (code cannot be replaced"), std::string::npos) << other.error;
}

TEST(HotCodeRuntimeTest, RefusesImagesBeforeAnyOfTheirCodeRuns) {
    std::string good = Image("TestGood");
    // Most rows damage or patch a copy of the good image; NoMetadata.so uses it as it is. The
    // OtherMode.so row must pick a mode that differs from this process: a manifest with 2 (thread
    // sanitizer) becomes 1 (address sanitizer), and 0 or 1 becomes 2. The expected text therefore
    // depends on ProcessBuildMode.
    struct Case {
        const char *name;
        std::string bytes;
        // False where the missing metadata is itself the reason for the refusal.
        bool frameworkMetadata;
        const char *error;
    } cases[] = {
        {"NotElf.so", "MZ this is not an ELF file", true, "code image NotElf.so: not an ELF file"},
        {"Cut.so", good.substr(0, 200), true, "the ELF section table is damaged"},
        {"NoMetadata.so", good, false, "it requires module Zemra, whose metadata was not loaded"},
        {"OtherMode.so", PatchManifest(good, [](ZemraImageManifest &m) { m.buildMode = m.buildMode == 2 ? 1 : 2; }),
         true,
         HotCodeRuntime::ProcessBuildMode() == 2
             ? "built with the address sanitizer and this process uses the thread sanitizer"
         : HotCodeRuntime::ProcessBuildMode() == 1
             ? "built with the thread sanitizer and this process uses the address sanitizer"
             : "built with the thread sanitizer and this process uses no sanitizer"},
        {"OtherAbi.so", PatchManifest(good, [](ZemraImageManifest &m) { m.requirements[0].abiVersion = 9; }), true,
         "it was built against Zemra ABI 9, and this framework has ABI 1"},
        {"NotAot.so", PatchManifest(good, [](ZemraImageManifest &m) { std::strcpy(m.requirements[0].name, "Game"); }),
         true, "it requires module Game, which is not an ahead-of-time module"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the metadata loaded for the row before. Otherwise NoMetadata.so would find Zemra
        // loaded, and LoadFrameworkMetadata would get AlreadyLoaded instead of Ok.
        ResetForTests();
        if (c.frameworkMetadata) LoadFrameworkMetadata();
        CodeLoadResult result = HotCodeRuntime::Real().LoadAssembly(c.name, c.bytes);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
    }
}

TEST(HotCodeRuntimeTest, ImagesWithoutEntryOrWithAThrowingEntryFailCleanly) {
    LoadFrameworkMetadata();
    // The metadata is in place, so the load gets as far as looking for the entry point.
    CodeLoadResult noEntry = HotCodeRuntime::Real().LoadAssembly("TestNoEntry.so", Image("TestNoEntry"));
    EXPECT_FALSE(noEntry.ok);
    EXPECT_NE(noEntry.error.find("does not export the entry point zemra_image_entry"), std::string::npos)
        << noEntry.error;

    std::string throwing = Image("TestThrowing");
    // Refused for a missing requirement before the entry point runs. This must not count as a load
    // of TestThrowing.so, since the same name and bytes are tried again once Zemra.Store is there.
    CodeLoadResult withoutStore = HotCodeRuntime::Real().LoadAssembly("TestThrowing.so", throwing);
    EXPECT_NE(withoutStore.error.find("it requires module Zemra.Store, whose metadata was not loaded"),
              std::string::npos)
        << withoutStore.error;
    ASSERT_EQ(
        HotCodeRuntime::Real().LoadMetadata(AotMetadataText(*FindAotModule("Zemra.Store")), MetadataMode::Superset),
        MetadataLoadResult::Ok);
    CodeLoadResult thrown = HotCodeRuntime::Real().LoadAssembly("TestThrowing.so", throwing);
    EXPECT_FALSE(thrown.ok);
    // The text after the last colon comes from the exception thrown inside the image, so the
    // message crosses the image boundary intact.
    EXPECT_EQ(thrown.error, "code image TestThrowing.so: its entry point failed: registration exploded");
    // It stays mapped (it may have registered something), and a retry reports the same failure.
    CodeLoadResult retry = HotCodeRuntime::Real().LoadAssembly("TestThrowing.so", throwing);
    EXPECT_FALSE(retry.ok);
    EXPECT_EQ(retry.error, thrown.error);
}

TEST(HotCodeRuntimeTest, CurrentRuntimeCanBeReplacedUntilReset) {
    // A local object that becomes the current runtime, so the reset at the end has to come before
    // it goes out of scope.
    test::FakeHotCodeRuntime fake;
    fake.ScriptMetadata("m", MetadataLoadResult::BadDebugSymbols);
    fake.RejectAssembly("Bad.so", "rejected");
    fake.Install();
    EXPECT_EQ(HotCodeRuntime::Current().LoadMetadata("m", MetadataMode::Superset), MetadataLoadResult::BadDebugSymbols);
    EXPECT_EQ(HotCodeRuntime::Current().LoadAssembly("Bad.so", "xyz").error, "rejected");
    // Nothing was scripted for this name, and the fake then reports success.
    EXPECT_TRUE(HotCodeRuntime::Current().LoadAssembly("Good.so", "").ok);
    // The metadata load is recorded too, so Bad.so is call 1. Its size of 3 is the length of
    // "xyz".
    ASSERT_EQ(fake.Calls().size(), 3u);
    EXPECT_EQ(fake.Calls()[1].name, "Bad.so");
    EXPECT_EQ(fake.Calls()[1].bytes, 3u);
    ResetForTests();
    // Compares addresses, to show that the real runtime itself is back.
    EXPECT_EQ(&HotCodeRuntime::Current(), &HotCodeRuntime::Real());
}

TEST(HotCodeRuntimeTest, LoadsABuiltCodeFileAndRunsABehaviourItRegistered) {
    LoadFrameworkMetadata();
    std::filesystem::path coreBytes = kPackage / "core.bytes";
    // The expected hash is computed from the same file, so it matches by construction; what is
    // tested is reading the file and loading its image.
    MergeFileReadResult file = MergeFileData::ReadFile(coreBytes, Md5::Hex(test::ReadFile(coreBytes)));
    ASSERT_TRUE(file.Ok()) << file.error;
    ASSERT_EQ(file.file->data.size(), 1u);
    for (const auto &[name, image] : file.file->data) {
        EXPECT_EQ(name, "TestGood.so");
        CodeLoadResult loaded = HotCodeRuntime::Current().LoadAssembly(name, image);
        ASSERT_TRUE(loaded.ok) << loaded.error;
    }
    // The scene below finds the behaviour by this name, so registration must have happened by now.
    ASSERT_TRUE(BehaviourTypes::IsRegistered("Greeter"));

    // Content names the behaviour by type, as the scenes of the catalog stage do.
    SceneDescription scene = SceneDescription::Parse(
        R"({"name": "Launch", "objects": [{"name": "Hero", "behaviours": [
            {"type": "Greeter", "fields": {"greeting": "hi from the code image"}}]}]})",
        "launch.json");
    // Created before the load starts, so that a greeting logged in the first step is not missed.
    LogCapture log;
    auto load = SceneManager::LoadScene(scene);
    // The load advances with the engine's steps; two of them must be enough to finish it and let
    // the behaviour log.
    Engine::Step(0.02f);
    Engine::Step(0.02f);
    ASSERT_TRUE(load->IsDone());
    // "Hero" is the object's name and the greeting comes from the JSON field, so this line proves
    // that the field reached the image's code.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Greeter on Hero says hi from the code image"));
}

} // namespace
} // namespace zemra
