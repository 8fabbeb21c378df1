// Runs the built zemra-nrbf program as people do.
#include "zemra/platform/formats/merge_file_data.h"

#include "support/program_run.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace zemra {
namespace {

const std::filesystem::path kFixtures = std::filesystem::path(ZEMRA_FIXTURES_DIR) / "nrbf";

using test::Quoted;
using test::ProgramRun;

// The arguments go in as one command-line string, so a caller has to pass paths through Quoted.
ProgramRun Tool(const std::string &args) { return test::RunProgram("zemra-nrbf", args); }

TEST(ZemraNrbfTest, ListPrintsNameLengthAndMd5InStoredOrder) {
    ProgramRun run = Tool("list " + Quoted(kFixtures / "merge_several.bin"));
    EXPECT_EQ(run.status, 0);
    std::string expected;
    std::istringstream sidecar(test::ReadFile(kFixtures / "merge_several.expected.txt"));
    // The listing is expected to be the sidecar's entry lines without their first six characters,
    // the word entry and the tab. File order is kept, so the comparison covers the order as well
    // as the text.
    for (std::string line; std::getline(sidecar, line);)
        if (line.starts_with("entry\t")) expected += line.substr(6) + "\n";
    EXPECT_EQ(run.output, expected);
}

TEST(ZemraNrbfTest, MalformedFileGivesOneLineWithTheOffset) {
    for (const char *args : {"list", "dump"}) {
        ProgramRun run = Tool(std::string(args) + " " + Quoted(kFixtures / "bad_unknown_record_type.bin"));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find("offset 1701 (0x6a5): unknown record type 0x7f"), std::string::npos) << run.output;
        // A single newline means that no partial listing or tree came out before the error.
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    }
}

TEST(ZemraNrbfTest, OnlyRegularFilesOfABoundedSizeAreRead) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "folder");
    // /dev/zero has no end, so a tool that read it without looking at its type first would not
    // return.
    for (std::string path : {std::string("/dev/zero"), (dir / "folder").string()}) {
        for (const char *command : {"dump ", "list "}) {
            ProgramRun run = Tool(command + Quoted(path));
            EXPECT_EQ(run.status, 1) << command << path;
            EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
        }
        // Here the path is the source of an entry, after the equals sign, so the refusal has to
        // come through pack's own reading and name the path.
        ProgramRun pack = Tool("pack " + Quoted(dir / "out.bytes") + " Game.dll=" + Quoted(path));
        EXPECT_EQ(pack.status, 1);
        EXPECT_NE(pack.output.find("cannot read " + path + ": not a regular file"), std::string::npos) << pack.output;
    }
    // A sparse file past the limit is refused on its size, not read.
    std::filesystem::path huge = dir / "huge.bytes";
    test::WriteFile(huge, "");
    // 2^30 + 1 is 1073741825, one byte over the limit in the message below.
    std::filesystem::resize_file(huge, (uintmax_t{1} << 30) + 1);
    ProgramRun run = Tool("dump " + Quoted(huge));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("larger than 1073741824 bytes"), std::string::npos) << run.output;
}

TEST(ZemraNrbfTest, DumpPrintsTheRecordTree) {
    ProgramRun run = Tool("dump " + Quoted(kFixtures / "merge_one.bin"));
    EXPECT_EQ(run.status, 0);
    // Each string is searched for on its own, so the order between them is not checked; their
    // newlines and indents pin the nesting. The offsets agree with the record sizes: the string at
    // 0x692 takes 1 + 4 + 1 + 8 = 14 bytes and the reference to #8 takes 5, which leads to 0x6a5.
    for (const char *line :
         {"header root=#1\n", "library 2 \"Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null\"\n",
          "#1 ClassWithMembersAndTypes @0x51 MergeFileData (library 2)\n  data: -> #3\n",
          "  [0]:\n    #-6 SystemClassWithMembersAndTypes @0x596 System.Collections.Generic.KeyValuePair",
          "      key:\n        #7 BinaryObjectString @0x692 \"Game.dll\"\n      value: -> #8\n",
          "#8 ArraySinglePrimitive @0x6a5 Byte[100] (100 bytes)\n", "  HashSize: Int32 3\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n---\n" << run.output;
}

TEST(ZemraNrbfTest, PackWritesWhatTheFixtureHolds) {
    test::TempDir dir;
    std::string fixture = test::ReadFile(kFixtures / "merge_one.bin");
    // The payload comes out of the fixture itself, so pack gets exactly the bytes the fixture
    // holds. The ASSERT has to come before read.file is dereferenced.
    MergeFileReadResult read = MergeFileData::Read(fixture);
    ASSERT_TRUE(read.Ok());
    test::WriteFile(dir / "game.bin", std::string(*read.file->data.Find("Game.dll")));
    // The library name is written into the output, so it must be the fixture's own for the bytes
    // to match. The single quotes keep its spaces and commas in one argument.
    ProgramRun run = Tool("pack --library 'Gen, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null' " +
                       Quoted(dir / "core.bytes") + " Game.dll=" + Quoted(dir / "game.bin"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(test::ReadFile(dir / "core.bytes") == fixture);

    ProgramRun missing = Tool("pack " + Quoted(dir / "out.bytes") + " A.so=" + Quoted(dir / "absent"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.output.find("cannot read"), std::string::npos);
    // A source that can't be read must not leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bytes"));
}

TEST(ZemraNrbfTest, BadCommandLinesGiveStatusTwoWithTheUsage) {
    // In order: no command, no file, one file too many, an unknown command, pack without entries,
    // an entry with an empty name, an entry without an equals sign, and an unknown option.
    for (const char *args : {"", "list", "list a b", "frobnicate x", "pack out.bytes", "pack out.bytes =x",
                             "pack out.bytes noequals", "dump --bogus x"}) {
        ProgramRun run = Tool(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.output;
        EXPECT_EQ(run.output.rfind("zemra-nrbf: ", 0), 0u) << args << "\n" << run.output;
        EXPECT_NE(run.output.find("usage: zemra-nrbf list FILE\n"), std::string::npos) << run.output;
    }
    // Help that was asked for is a success, unlike the same usage text after a bad command line.
    ProgramRun help = Tool("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.output.find("pack [--library NAME] OUT NAME=PATH..."), std::string::npos) << help.output;
    ProgramRun packHelp = Tool("pack --help");
    EXPECT_EQ(packHelp.status, 0);
    EXPECT_NE(packHelp.output.find("--library NAME"), std::string::npos) << packHelp.output;
}

} // namespace
} // namespace zemra
