// Runs the built zemra-aot-metadata program as the build helper does.
#include "zemra/platform/hotcode/aot_modules.h"

#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

TEST(ZemraAotMetadataTest, WritesOneFilePerModule) {
    test::TempDir dir;
    auto run = test::RunProgram("zemra-aot-metadata", test::Quoted(dir / "package"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto &module : kAotModules)
        EXPECT_EQ(test::ReadFile(dir / "package" / AotMetadataPath(module.fileName)), AotMetadataText(module));
}

TEST(ZemraAotMetadataTest, BadCommandLinesGiveStatusTwo) {
    for (const char *arguments : {"", "a b", "--bogus x"}) {
        auto run = test::RunProgram("zemra-aot-metadata", arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.output.rfind("zemra-aot-metadata: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("usage: zemra-aot-metadata PACKAGE_DIR"), std::string::npos) << run.output;
    }
}

TEST(ZemraAotMetadataTest, AnUnwritableFolderGivesStatusOne) {
    test::TempDir dir;
    test::WriteFile(dir / "file", "not a folder");
    auto run = test::RunProgram("zemra-aot-metadata", test::Quoted(dir / "file"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("zemra-aot-metadata: ", 0), 0u) << run.output;
}

} // namespace
} // namespace zemra
