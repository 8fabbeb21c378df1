/*
 * Tests the boot stage that loads hot code: first the metadata of the listed modules from the
 * package, then the images held in core.bytes from the persistent folder. The first stage has to
 * run before it, because it fetches core.bytes and leaves the update list whose hash the file is
 * checked against. A fake runtime records the load calls in order and can be told to refuse a
 * load, so most tests need no real code. The last test removes the fake and loads images from the
 * built test package.
 */
#include "boot_cdn.h"

#include "support/fake_hot_code_runtime.h"
#include "support/web_steps.h"
#include "zemra/boot/hot_update_const_config.h"
#include "zemra/boot/hot_update_manager.h"
#include "zemra/boot/initialize_code_request.h"
#include "zemra/boot/initialize_request.h"
#include "zemra/platform/engine/application.h"
#include "zemra/platform/engine/behaviour_types.h"
#include "zemra/platform/formats/merge_file_data.h"
#include "zemra/platform/hotcode/aot_modules.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

// Holds real module metadata and a real core.bytes, used only where the fake runtime is taken out.
const std::filesystem::path kTestPackage = std::filesystem::path(ZEMRA_BINARY_DIR) / "test-package";

// Packs the images in the order given. That order matters, because the stage loads them as they
// are stored.
std::string MergedCode(const std::vector<std::pair<std::string, std::string>> &images) {
    MergeFileData file;
    for (const auto &[name, bytes] : images) file.data.Set(name, bytes);
    return file.Write();
}

class InitializeCodeRequestTest : public test::BootCdnTest {
public:
    // The base set-up goes first and the fake is installed on top of it. Tests that call Restart
    // install the fake again themselves.
    void SetUp() override {
        BootCdnTest::SetUp();
        _fake.Install();
    }
    // Publishes core.bytes (and optionally more files), runs the first stage and returns the code stage's result.
    std::shared_ptr<Request> RunBothStages(const std::string &coreBytes,
                                           std::optional<std::string> listedHash = std::nullopt) {
        // A listedHash left out gives the entry its normal hash, while an empty text lists the
        // file without one. The two must not be mixed up: the second makes the stage fail.
        Publish("v1", {{"core.bytes", coreBytes, std::move(listedHash)}});
        auto first = RunFirstStage();
        EXPECT_EQ(first->result(), Request::Result::Success) << first->error();
        auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
        Run(code);
        return code;
    }
    // Writes the file to the package and adds its name to the patched list, so the order of calls
    // is the load order. It must be called before the stages run.
    void ShipMetadata(const std::string &fileName, const std::string &bytes) {
        test::WriteFile(PackageFile(AotMetadataPath(fileName)), bytes);
        HotUpdateManager::PatchedAOTAssemblyList.push_back(fileName);
    }
    test::FakeHotCodeRuntime _fake;
};

TEST_F(InitializeCodeRequestTest, LoadsMetadataInListOrderThenImagesInStoredOrder) {
    ShipMetadata("Zemra.SignIn.so", "meta-signin");
    ShipMetadata("Zemra.Store.so", "meta-store");
    std::string imageA(5000, 'A'), imageB = "BB";
    auto code = RunBothStages(MergedCode({{"Game.so", imageA}, {"Extra.so", imageB}}));
    ASSERT_EQ(code->result(), Request::Result::Success) << code->error();
    const auto &calls = _fake.Calls();
    // Two metadata loads and two images. All metadata has to come before the first image, and each
    // group keeps its own order.
    ASSERT_EQ(calls.size(), 4u);
    // The fake names a metadata call by the bytes it was given, so this also shows that the right
    // file was read.
    EXPECT_EQ(calls[0].name, "meta-signin");
    EXPECT_EQ(calls[0].mode, MetadataMode::Superset);
    EXPECT_EQ(calls[1].name, "meta-store");
    EXPECT_EQ(calls[2].name, "Game.so");
    // The byte count shows that the whole 5000-byte image was handed over.
    EXPECT_EQ(calls[2].bytes, 5000u);
    EXPECT_EQ(calls[3].name, "Extra.so");
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "加载aot dll Zemra.SignIn.so"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "加载dll Extra.so"));
    EXPECT_TRUE(_log.Contains(LogLevel::Info, "InitializeCodeRequest Success with "));
}

TEST_F(InitializeCodeRequestTest, EmptyPatchedListGoesStraightToTheCodeFile) {
    auto code = RunBothStages(MergedCode({{"Game.so", "x"}}));
    ASSERT_EQ(code->result(), Request::Result::Success) << code->error();
    ASSERT_EQ(_fake.Calls().size(), 1u);
    EXPECT_EQ(_fake.Calls()[0].kind, "assembly");
}

TEST_F(InitializeCodeRequestTest, MetadataResultCodes) {
    // Being already loaded counts as success, since a retry in the same process meets modules that
    // the earlier run loaded. The other codes end the stage.
    struct Case {
        MetadataLoadResult code;
        bool ok;
    } cases[] = {{MetadataLoadResult::Ok, true},
                 {MetadataLoadResult::AlreadyLoaded, true},
                 {MetadataLoadResult::AotModuleNotFound, false},
                 {MetadataLoadResult::BadImage, false},
                 {MetadataLoadResult::InvalidMode, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(ToString(c.code));
        // Each round adds its module to the patched list again, so it needs a restart to begin
        // without the last one's entry.
        Restart();
        _fake.Install();
        ShipMetadata("Zemra.SignIn.so", "meta");
        // The script is tied to the content "meta", not to the file name, so it must match the
        // bytes shipped above.
        _fake.ScriptMetadata("meta", c.code);
        auto code = RunBothStages(MergedCode({{"Game.so", "x"}}));
        if (c.ok) {
            EXPECT_EQ(code->result(), Request::Result::Success) << code->error();
        } else {
            EXPECT_EQ(code->result(), Request::Result::Failed);
            EXPECT_EQ(code->error(),
                      std::string("LoadMetadataForAOTAssembly:Zemra.SignIn.so. ret:") + ToString(c.code));
        }
    }
}

TEST_F(InitializeCodeRequestTest, EachFailureEndsTheStageWithItsMessage) {
    // Each case may change the set-up through arrange, the file's content or its listed hash. The
    // expected text is only a part of the message, as some messages also hold a path.
    struct Case {
        const char *what;
        std::function<void(InitializeCodeRequestTest &)> arrange;
        std::string coreBytes;
        std::optional<std::string> listedHash;
        std::string expected;
    } cases[] = {
        {"metadata missing from the package",
         [](auto &) { HotUpdateManager::PatchedAOTAssemblyList.push_back("Zemra.Store.so"); },
         MergedCode({{"Game.so", "x"}}), std::nullopt, AotMetadataPath("Zemra.Store.so") + ")"},
        {"a code file the list gives no hash", [](auto &) {}, MergedCode({{"Game.so", "x"}}), "",
         "core.bytes has no hash in the update list"},
        {"a code file of another kind", [](auto &) {},
         test::ReadFile(std::filesystem::path(ZEMRA_FIXTURES_DIR) / "nrbf" / "dict_bare.bin"), std::nullopt,
         "mergeFileData is null"},
        {"a malformed code file", [](auto &) {}, "not an object graph", std::nullopt, "core.bytes"},
        {"a rejected image", [](auto &t) { t._fake.RejectAssembly("Bad.so", "code image Bad.so: not an ELF file"); },
         MergedCode({{"Good.so", "g"}, {"Bad.so", "b"}}), std::nullopt, "code image Bad.so: not an ELF file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves a name in the patched list. Unless the restart drops it, the later
        // cases would stop at the absent metadata and never reach their own failure.
        Restart();
        _fake.Install();
        c.arrange(*this);
        auto code = RunBothStages(c.coreBytes, c.listedHash);
        EXPECT_EQ(code->result(), Request::Result::Failed);
        EXPECT_NE(code->error().find(c.expected), std::string::npos) << code->error();
        EXPECT_TRUE(_log.Contains(LogLevel::Error, "InitializeCodeRequest Failed with error "));
    }
}

TEST_F(InitializeCodeRequestTest, ACodeFileChangedAfterTheCheckIsNotLoaded) {
    Publish("v1", {{"core.bytes", MergedCode({{"Game.so", "x"}})}});
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    // The new content is a valid code file, so only a second hash check, made when the file is
    // read for loading, can stop it. No call may reach the runtime.
    test::WriteFile(std::filesystem::path(_folders.Persistent()) / "core.bytes", MergedCode({{"Evil.so", "y"}}));
    auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
    Run(code);
    EXPECT_EQ(code->result(), Request::Result::Failed);
    EXPECT_TRUE(_fake.Calls().empty());
}

TEST_F(InitializeCodeRequestTest, TheExpectedHashIsTheLastEntryOfTheCodeFile) {
    std::string older = MergedCode({{"Old.so", "o"}}), newer = MergedCode({{"New.so", "n"}});
    // The first entry is old/core.bytes with Old.so and the last is core.bytes with New.so. An
    // absent value means a normal hash and an empty one means no hash. When only the first is
    // hashed the stage must fail, and not fall back to the hash of the older file.
    struct Case {
        const char *what;
        std::optional<std::string> firstHash, lastHash;
        std::string expected; // the image loaded, or a part of the error
    } cases[] = {
        {"both hashed", std::nullopt, std::nullopt, "New.so"},
        {"only the last hashed", "", std::nullopt, "New.so"},
        {"only the first hashed", std::nullopt, "", "core.bytes has no hash in the update list"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        _fake.Install();
        // Both names end in core.bytes and share one persistent path: the last entry's copy stays.
        Publish("v1", {{"old/core.bytes", older, c.firstHash}, {"core.bytes", newer, c.lastHash}});
        ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
        auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
        Run(code);
        // The expected text doubles as the switch: New.so stands for success and anything else is
        // part of an error.
        if (c.expected == "New.so") {
            ASSERT_EQ(code->result(), Request::Result::Success) << code->error();
            ASSERT_FALSE(_fake.Calls().empty());
            EXPECT_EQ(_fake.Calls().back().name, "New.so");
        } else {
            EXPECT_EQ(code->result(), Request::Result::Failed);
            EXPECT_NE(code->error().find(c.expected), std::string::npos) << code->error();
        }
    }
}

TEST_F(InitializeCodeRequestTest, ADoneRequestIsHandedOutAgainAndCompletesAgainWithoutReloading) {
    auto code = RunBothStages(MergedCode({{"Game.so", "x"}}));
    ASSERT_EQ(code->result(), Request::Result::Success) << code->error();
    // Taken before the second call, so that any reload would show as a higher count.
    size_t calls = _fake.Calls().size();
    int callbacks = 0;
    // The first run logged the same success line. Unless the log is cleared, the wait below would
    // end at once on the old line.
    _log.Clear();
    auto again = HotUpdateManager::Instance()->InitializeCodeRequestAsync([&](Request &) { ++callbacks; });
    EXPECT_EQ(again, code);
    ASSERT_TRUE(test::StepUntil([&] { return _log.Contains(LogLevel::Info, "InitializeCodeRequest Success with "); }));
    EXPECT_EQ(callbacks, 0); // a callback given to a call that finds the request is not registered
    EXPECT_EQ(_fake.Calls().size(), calls);
}

TEST_F(InitializeCodeRequestTest, TheVerifiedListOutlivesAReset) {
    Publish("v1", {{"core.bytes", MergedCode({{"Game.so", "x"}})}});
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    // The reset drops the requests but must keep the update list, or the code file would have no
    // hash to be checked against and a retry could not succeed.
    HotUpdateManager::Instance()->InitializeReset(); // as a retry of the boot does
    auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
    Run(code);
    EXPECT_EQ(code->result(), Request::Result::Success) << code->error();
}

TEST_F(InitializeCodeRequestTest, WithoutAStreamingAssetsFolderPatchedModulesFailClearly) {
    Publish("v1", {{"core.bytes", MergedCode({{"Game.so", "x"}})}});
    // Set before the first stage, which still succeeds because it needs nothing from the package
    // here. Only the module added afterwards does.
    Application::SetStreamingAssetsPath("");
    ASSERT_EQ(RunFirstStage()->result(), Request::Result::Success);
    HotUpdateManager::PatchedAOTAssemblyList.push_back("Zemra.Store.so");
    auto code = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
    Run(code);
    EXPECT_EQ(code->result(), Request::Result::Failed);
    EXPECT_EQ(code->error(), "no streaming-assets folder to read " + AotMetadataPath("Zemra.Store.so") + " from");
    // The stage gives up before it announces a read of the module, and before the runtime is
    // called.
    EXPECT_FALSE(_log.Contains(LogLevel::Info, "预加载 " + AotMetadataPath("Zemra.Store.so")));
    EXPECT_TRUE(_fake.Calls().empty());
}

TEST_F(InitializeCodeRequestTest, RealImageLoadsAndARetryCountsItAsLoaded) {
    // Takes out the fake that SetUp installed. With it in place the images would only be recorded,
    // and Greeter would never be registered.
    HotCodeRuntime::SetCurrent(nullptr);
    for (const auto &module : kAotModules) { // the framework's own module and the fixed three
        std::string name(module.fileName);
        // Copies each module's metadata from the built package to where the stage reads it, under
        // the same relative path.
        test::WriteFile(PackageFile(AotMetadataPath(name)), test::ReadFile(kTestPackage / AotMetadataPath(name)));
        HotUpdateManager::PatchedAOTAssemblyList.push_back(name);
    }
    auto code = RunBothStages(test::ReadFile(kTestPackage / "core.bytes"));
    ASSERT_EQ(code->result(), Request::Result::Success) << code->error();
    EXPECT_TRUE(BehaviourTypes::IsRegistered("Greeter"));

    // Resets only the code stage. The images from the first run are still loaded in this process,
    // so the second run has to accept them as loaded and not fail on them.
    InitializeCodeRequest::Reset(); // a retry after a later stage failed
    auto again = HotUpdateManager::Instance()->InitializeCodeRequestAsync(nullptr);
    Run(again);
    EXPECT_EQ(again->result(), Request::Result::Success) << again->error();
}

} // namespace
} // namespace zemra
