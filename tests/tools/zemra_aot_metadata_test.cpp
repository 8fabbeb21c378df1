// Runs the built zemra-aot-metadata program as the build helper does.
#include "zemra/platform/hotcode/aot_modules.h"

#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zemra {
namespace {

// The package folder does not exist beforehand, so the tool has to create it. Comparing with
// AotMetadataText ties the written bytes to the library function for each entry of kAotModules.
TEST(ZemraAotMetadataTest, WritesOneFilePerModule) {
    test::TempDir dir;
    auto run = test::RunProgram("zemra-aot-metadata", test::Quoted(dir / "package"));
    ASSERT_EQ(run.status, 0) << run.output;
    for (const auto &module : kAotModules)
        EXPECT_EQ(test::ReadFile(dir / "package" / AotMetadataPath(module.fileName)), AotMetadataText(module));
}

// The build runs one per code image at once, on the same package folder.
TEST(ZemraAotMetadataTest, RunsInParallelOnOneFolderAllSucceed) {
    test::TempDir dir;
    std::string program = std::string(ZEMRA_BINARY_DIR) + "/bin/zemra-aot-metadata " + test::Quoted(dir / "package");
    // Each subshell runs in the background and prints failed only when its tool exits with a
    // non-zero status; wait holds the shell until the eight are done. Empty output therefore means
    // that the eight runs succeeded and printed nothing to standard output.
    std::string script = "for i in 1 2 3 4 5 6 7 8; do (" + program + " || echo failed) & done; wait";
    FILE *pipe = popen(script.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (size_t got = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
    pclose(pipe);
    EXPECT_EQ(output, "");
    EXPECT_EQ(test::FilesIn(dir / "package" / "hotcode").size(), kAotModules.size()); // no temporary files left
}

TEST(ZemraAotMetadataTest, BadCommandLinesGiveStatusTwo) {
    // No folder, two folders and an unknown option.
    for (const char *arguments : {"", "a b", "--bogus x"}) {
        auto run = test::RunProgram("zemra-aot-metadata", arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.output.rfind("zemra-aot-metadata: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("usage: zemra-aot-metadata PACKAGE_DIR"), std::string::npos) << run.output;
    }
}

TEST(ZemraAotMetadataTest, AnUnwritableFolderGivesStatusOne) {
    test::TempDir dir;
    // A regular file stands where the package folder should be, so creating anything beneath it
    // fails whatever the user's permissions are.
    test::WriteFile(dir / "file", "not a folder");
    auto run = test::RunProgram("zemra-aot-metadata", test::Quoted(dir / "file"));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output.rfind("zemra-aot-metadata: ", 0), 0u) << run.output;
}

} // namespace
} // namespace zemra
