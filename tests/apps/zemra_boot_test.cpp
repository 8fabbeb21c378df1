#include "publisher/publisher.h"
#include "support/loopback_server.h"
#include "support/program_run.h"
#include "support/sample_project.h"
#include "support/temp_dir.h"
#include "zemra/platform/formats/json_value.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// zemra-boot as a player runs it, without a terminal, on its embedded default (the hello game
// published into a cache folder of the test and served from 127.0.0.1).
class ZemraBootTest : public testing::Test {
public:
    void SetUp() override {
        setenv("XDG_CACHE_HOME", (_home / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (_home / "data").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    test::ProgramRun Boot(const std::string &arguments) {
        return test::RunProgram("zemra-boot", "--uncapped " + arguments + " </dev/null");
    }
    // The last line the program printed, before the leak checker's report of suppressions.
    static std::string Reason(const test::ProgramRun &run) {
        test::ProgramRun own = run;
        if (auto cut = own.output.find("-----------------------------------------------------\nSuppressions used");
            cut != std::string::npos)
            own.output.resize(cut);
        return own.LastLine();
    }
    test::TempDir _home;
};

TEST_F(ZemraBootTest, TheDefaultBootsTheHelloGameAndRunsItsFrames) {
    auto run = Boot("--frames 120 --screenshots " + test::Quoted(_home / "shots"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Reason(run), "launched; ran 120 frames of the game") << run.output;
    EXPECT_NE(run.output.find("hello-game: Hello from the hot-loaded game, traveller!"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("tip: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("without a signature check"), std::string::npos) << "the embedded CDN signs its lists";
    EXPECT_NE(run.output.find("Bridge INIT called successfully."), std::string::npos) << "the Linux bridge answers";
    const fs::path core = _home / "data" / "zemra" / "persistent" / "core.bytes";
    ASSERT_TRUE(fs::exists(core));
    const auto written = fs::last_write_time(core);
    bool game = false;
    for (const auto &entry : fs::directory_iterator(_home / "shots"))
        game = game || entry.path().filename().string().ends_with("-game.png");
    EXPECT_TRUE(game) << "the game's first screen";
    EXPECT_TRUE(fs::exists(_home / "shots" / "01-splash.png")) << "the first screen is the splash";

    auto again = Boot("--frames 5");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(fs::last_write_time(core), written) << "nothing downloaded the second time";
}

// The hello game published as h1 with its package, then as the hot update h2 (a new greeting, on
// the CDN only), served by the test: a player of h1 downloads the changed bundle, on carrier data
// only once asked.
TEST_F(ZemraBootTest, AHotUpdateOnAServedTreeAsksBeforeDownloadingOnCarrierData) {
    const fs::path content = _home / "content", cdn = _home / "cdn", package = _home / "package";
    fs::copy(fs::path(ZEMRA_SOURCE_DIR) / "examples/hello-game/content", content, fs::copy_options::recursive);
    JsonValue project = JsonValue::Parse(test::ReadFile(fs::path(ZEMRA_BINARY_DIR) / "hello-game/game.json"));
    project.At("content").Set("folder", content.string());
    auto publish = [&](const char *hot, std::optional<std::string> packageFolder) {
        project.Set("hotVersion", hot);
        std::string error;
        auto loaded = PublishProject::Load(test::WriteProject(_home.Path(), project).string(), &error);
        ASSERT_TRUE(loaded) << error;
        PublishOptions options;
        options.out = cdn.string();
        options.package = std::move(packageFolder);
        auto result = Publisher::Publish(*loaded, options);
        ASSERT_TRUE(result.ok) << result.error;
    };
    publish("h1", package.string());
    test::WriteFile(content / "Text/greeting.txt", "Hello from the hot update");
    publish("h2", std::nullopt);
    test::LoopbackServer server;
    server.ServeFolder(cdn);
    const std::string served = "--cdn " + server.Url("/") + " --package " + test::Quoted(package) +
                               " --reachability carrier --frames 5 --data ";

    auto declined = Boot(served + test::Quoted(_home / "declined"));
    EXPECT_EQ(declined.status, 1) << declined.output;
    EXPECT_NE(Reason(declined).find("-- declined: no terminal to ask and no --yes"), std::string::npos)
        << declined.output;
    EXPECT_EQ(server.RequestCount("/1.0.0/h2/addressable/hello_text.bundle"), 0);

    auto accepted = Boot("--yes " + served + test::Quoted(_home / "accepted"));
    EXPECT_EQ(accepted.status, 0) << accepted.output;
    EXPECT_NE(accepted.output.find("download over mobile data? yes (--yes)"), std::string::npos) << accepted.output;
    EXPECT_NE(accepted.output.find("hello-game: Hello from the hot update, traveller!"), std::string::npos)
        << accepted.output;
    EXPECT_EQ(server.RequestCount("/1.0.0/h2/addressable/hello_text.bundle"), 1);
}

TEST_F(ZemraBootTest, AStopVerdictEndsWithStatusTwo) {
    auto run = Boot("--app-version 0.9.0 --frames 5");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(Reason(run).find("may not start any more"), std::string::npos) << run.output;
}

TEST_F(ZemraBootTest, AFailedStageNobodyCanRetryEndsWithStatusOne) {
    test::TempDir package;
    auto run = Boot("--cdn http://127.0.0.1:1/ --package " + test::Quoted(package.Path()) + " --frames 5");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(Reason(run).find("declined: no terminal to ask and no --yes"), std::string::npos) << run.output;
    auto retried = Boot("--cdn http://127.0.0.1:1/ --package " + test::Quoted(package.Path()) +
                        " --yes --retries 1 --frames 5");
    EXPECT_EQ(retried.status, 1) << retried.output;
    EXPECT_NE(Reason(retried).find("gave up after 1 retries"), std::string::npos) << retried.output;
}

TEST_F(ZemraBootTest, HelpAndBadArguments) {
    auto help = test::RunProgram("zemra-boot", "--help");
    EXPECT_EQ(help.status, 0);
    for (const char *text : {"--cdn", "--yes", "--frames", "--uncapped", "--screenshots", "exit status"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    for (const char *bad : {"--reachability satellite", "--frames 3 --seconds 1", "--cdn http://x/",
                            "--language XX"}) {
        auto run = test::RunProgram("zemra-boot", bad);
        EXPECT_EQ(run.status, 2) << bad << "\n" << run.output;
    }
}

} // namespace
} // namespace zemra
