/*
 * These tests run zemra-boot as a separate process and judge it by its exit status, its printed
 * text, the files it leaves and the requests it sends. The fixture points the cache and data
 * folders into one temporary folder per test, so a second boot in the same test finds what the
 * first one saved. Servers that a test needs run in the test's own process, where their request
 * counts can be read after the program ends. Runs that need a signal or a deadline start the
 * program through ChildProcess; the others wait for its end in RunProgram. Status 0 means the game
 * ran, 1 a failed or declined stage, 2 a stop verdict or bad arguments.
 */
#include "publisher/publisher.h"
#include "support/child_process.h"
#include "support/game_server.h"
#include "support/loopback_server.h"
#include "support/program_run.h"
#include "support/sample_project.h"
#include "support/temp_dir.h"
#include "zemra/platform/engine/files.h"
#include "zemra/platform/formats/json_value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace zemra {
namespace {

namespace fs = std::filesystem;

// zemra-boot as a player runs it, without a terminal, on its embedded default (the sample game
// published into a cache folder of the test and served from 127.0.0.1).
class ZemraBootTest : public testing::Test {
public:
    // Set in the test's own environment, which the child processes inherit. The last argument
    // replaces a value the user already has, so boots work in the test's folder and not in the
    // user's own cache and save.
    void SetUp() override {
        setenv("XDG_CACHE_HOME", (_home / "cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (_home / "data").c_str(), 1);
    }
    // Removes the variables instead of putting earlier values back; a later test sees them only if
    // its own fixture sets them. The folder itself goes later, with the _home member.
    void TearDown() override {
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_DATA_HOME");
    }
    // The input from /dev/null is what makes a run "without a terminal": a question then ends as
    // declined unless --yes answers it. The arguments become part of one command line, so paths in
    // them go through test::Quoted.
    test::ProgramRun Boot(const std::string &arguments) {
        return test::RunProgram("zemra-boot", "--uncapped " + arguments + " </dev/null");
    }
    // The last line the program printed, before the leak checker's report of suppressions.
    static std::string Reason(const test::ProgramRun &run) {
        // The cut is made on a copy, so the caller can still print the whole output when a check
        // fails. Without a suppression report nothing is cut.
        test::ProgramRun own = run;
        if (auto cut = own.output.find("-----------------------------------------------------\nSuppressions used");
            cut != std::string::npos)
            own.output.resize(cut);
        return own.LastLine();
    }
    test::TempDir _home;
};

bool Contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }
// A big number saved as [mantissa, exponent].
double Number(const JsonValue &pair) {
    // For example [1.5, 3] gives 1.5 * 10^3 = 1500.
    return pair.At(size_t(0)).ToDouble() * std::pow(10.0, pair.At(size_t(1)).ToDouble());
}

// Two boots over the same folders: the first starts with nothing and must show a new game, the
// second must find both the save and the downloaded content.
TEST_F(ZemraBootTest, TheDefaultBootsTheSampleGameShowsItsWindowAndKeepsItsSave) {
    auto run = Boot("--frames 120 --screenshots " + test::Quoted(_home / "shots"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Reason(run), "launched; ran 120 frames of the game") << run.output;
    EXPECT_TRUE(Contains(run.output, "sample-game: started, 10 coins, +1/s, level 0 (new game)")) << run.output;
    // The first window as text: the coins, the income and the upgrade button with its red dot lit.
    EXPECT_TRUE(Contains(run.output, "window MainWnd:\n  Coin Forge\n  10 coins\n  +1/s\n"
                                     "  [ Upgrade to level 1: 10 ] (!)\n"))
        << run.output;
    EXPECT_TRUE(Contains(run.output, "window MainWnd after 120 frames:")) << run.output;
    EXPECT_TRUE(Contains(run.output, "tip: ")) << run.output;
    EXPECT_FALSE(Contains(run.output, "without a signature check")) << "the embedded CDN signs its lists";
    EXPECT_TRUE(Contains(run.output, "Bridge INIT called successfully.")) << "the Linux bridge answers";
    EXPECT_FALSE(Contains(run.output, "sign-in")) << "no game server unless one is named";
    const fs::path persistent = _home / "data" / "zemra" / "persistent";
    const fs::path core = persistent / "core.bytes";
    // The test stops here when the file is missing, because last_write_time would throw on it. The
    // time is kept to compare after the second boot.
    ASSERT_TRUE(fs::exists(core));
    const auto written = fs::last_write_time(core);
    // Only the end of each name is compared, so whatever comes before it, such as a running number
    // like the splash's 01, does not matter.
    for (const char *shot : {"-game.png", "-MainWnd.png"}) {
        bool found = false;
        for (const auto &entry : fs::directory_iterator(_home / "shots"))
            found = found || entry.path().filename().string().ends_with(shot);
        EXPECT_TRUE(found) << shot;
    }
    // The game saved on the way out; the next boot goes on from there.
    auto save = JsonValue::Parse(Files::ReadAllText((persistent / "Archives" / "sample-game.json").string()));
    EXPECT_EQ(save.At("level").ToInt32(), 0);
    // A new game starts with 10 coins and earns 1 per second, so a save made after 120 frames must
    // hold more than 10.
    EXPECT_GT(Number(save.At("coins")), 10);
    EXPECT_TRUE(fs::exists(_home / "shots" / "01-splash.png")) << "the first screen is the splash";

    // Five frames are enough here, since the loaded save is reported when the game starts.
    auto again = Boot("--frames 5");
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_TRUE(Contains(again.output, "(save loaded)")) << again.output;
    // A new download would write the file again and change its time, so an equal time shows that
    // the first copy was used.
    EXPECT_EQ(fs::last_write_time(core), written) << "nothing downloaded the second time";
}

// The hello game published as h1 with its package, then as the hot update h2 (a new greeting, on
// the CDN only), served by the test: a player of h1 downloads the changed bundle, on carrier data
// only once asked.
TEST_F(ZemraBootTest, AHotUpdateOnAServedTreeAsksBeforeDownloadingOnCarrierData) {
    // The content is copied because the greeting is rewritten below; the example in the source
    // tree stays as it is.
    const fs::path content = _home / "content", cdn = _home / "cdn", package = _home / "package";
    fs::copy(fs::path(ZEMRA_SOURCE_DIR) / "examples/hello-game/content", content, fs::copy_options::recursive);
    JsonValue project = JsonValue::Parse(test::ReadFile(fs::path(ZEMRA_BINARY_DIR) / "hello-game/game.json"));
    project.At("content").Set("folder", content.string());
    // Publishes the project under the given hot version into the same CDN folder each time. With a
    // package folder it also writes the files shipped with the app; with nullopt the package stays
    // as it was.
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
    // The order matters: h1 goes to the CDN and the package with the old greeting, then the text
    // changes, then h2 goes to the CDN alone. The difference between the package and h2 is what
    // the player has to download.
    publish("h1", package.string());
    test::WriteFile(content / "Text/greeting.txt", "Hello from the hot update");
    publish("h2", std::nullopt);
    test::LoopbackServer server;
    server.ServeFolder(cdn);
    // Ends with an open --data option, so each run appends its own folder and other options must
    // go in front. Separate folders keep the accepted run from finding files of the declined one.
    const std::string served = "--cdn " + server.Url("/") + " --package " + test::Quoted(package) +
                               " --reachability carrier --frames 5 --data ";

    auto declined = Boot(served + test::Quoted(_home / "declined"));
    EXPECT_EQ(declined.status, 1) << declined.output;
    EXPECT_NE(Reason(declined).find("-- declined: no terminal to ask and no --yes"), std::string::npos)
        << declined.output;
    // No request for the bundle at all: the question comes before the download starts, not halfway
    // through it.
    EXPECT_EQ(server.RequestCount("/1.0.0/h2/addressable/hello_text.bundle"), 0);

    auto accepted = Boot("--yes " + served + test::Quoted(_home / "accepted"));
    EXPECT_EQ(accepted.status, 0) << accepted.output;
    EXPECT_NE(accepted.output.find("download over mobile data? yes (--yes)"), std::string::npos) << accepted.output;
    EXPECT_NE(accepted.output.find("hello-game: Hello from the hot update, traveller!"), std::string::npos)
        << accepted.output;
    // The server counts over both runs, so 1 means that the accepted run fetched the bundle once
    // and the declined one never did.
    EXPECT_EQ(server.RequestCount("/1.0.0/h2/addressable/hello_text.bundle"), 1);
}

// With --project the program serves the given game instead of its embedded sample. The greeting is
// the unchanged one from the build tree, unlike in the hot update test.
TEST_F(ZemraBootTest, TheHelloGameStillBootsAsAProject) {
    auto run = Boot("--frames 60 --project " + test::Quoted(fs::path(ZEMRA_BINARY_DIR) / "hello-game" / "game.json"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "serving hello-game at http://127.0.0.1:")) << run.output;
    EXPECT_TRUE(Contains(run.output, "hello-game: Hello from the hot-loaded game, traveller!")) << run.output;
}

// The quit tears down objects that a game moved under newer ones: the hello game's Launch scene
// with LateRoot beside it.
TEST_F(ZemraBootTest, TheQuitTearsDownObjectsMovedUnderNewerOnes) {
    const fs::path content = _home / "late" / "content";
    // The recursive copy makes the content folder itself but not the folders above it, so the
    // parent must exist first.
    fs::create_directories(content.parent_path());
    fs::copy(fs::path(ZEMRA_SOURCE_DIR) / "examples/hello-game/content", content, fs::copy_options::recursive);
    // Replaces the copied scene with one that has both objects. The type "LateRoot" is the name
    // under which the extra code image registers its behaviour.
    test::WriteFile(content / "Scenes/Launch.scene",
                    R"({"name": "Launch", "objects": [{"name": "HelloGame", "behaviours": [{"type": "HelloGame"}]},)"
                    R"( {"name": "LateRoot", "behaviours": [{"type": "LateRoot"}]}]})");
    JsonValue project = JsonValue::Parse(test::ReadFile(fs::path(ZEMRA_BINARY_DIR) / "hello-game/game.json"));
    project.At("content").Set("folder", content.string());
    // Adds the image that registers the behaviour to the project's list; the scene's second object
    // depends on it.
    project.At("code").At("images").Append((fs::path(ZEMRA_BINARY_DIR) / "apps-images/hotcode/LateRoot.so").string());
    const fs::path file = test::WriteProject(_home / "late", project);
    auto run = Boot("--frames 5 --project " + test::Quoted(file));
    // A crash during the teardown would come after the frames had run and their lines were
    // printed, so the exit status is what shows it.
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "late-root: Older now under NewerRoot")) << run.output;
    EXPECT_TRUE(Contains(run.output, "hello-game: ran ")) << "the game's objects were torn down: " << run.output;
    EXPECT_EQ(Reason(run), "launched; ran 5 frames of the game") << run.output;
}

// The sample's signed calls against the loopback game server, with the secrets from a key file.
class ZemraBootGameServerTest : public ZemraBootTest {
public:
    // The base comes first, for the folders. The answers are in place before any boot; the token
    // given here must come back in the save request, and the uid in the game's log.
    void SetUp() override {
        ZemraBootTest::SetUp();
        _server.Game("/game/signin", test::GameAnswer::Ok(R"({"token": "tok-7", "uid": "42"})"));
        _server.Game("/game/save", test::GameAnswer::Ok());
    }
    // The secret is pasted into the JSON without escaping, so it must hold no quotes or
    // backslashes. At the game's 30 frames per second, 240 frames are about 8 seconds, which
    // leaves time for the sign-in and the save that follows it.
    test::ProgramRun BootWithKey(const std::string &secret) {
        const fs::path key = _home / "server-key.json";
        Files::WriteAllText(key.string(), R"({"appId": "sample-app", "appSecret": ")" + secret + R"("})");
        return Boot("--frames 240 --game-server " + _server.Url() + " --game-server-key " + test::Quoted(key));
    }
    // Holds the app id and the secret that requests are checked against. A test chooses a match or
    // a mismatch by what it passes to BootWithKey.
    test::GameServer _server{"sample-app", "k3y-s3cret", "unused"};
};

TEST_F(ZemraBootGameServerTest, SignsInThenSavesTheCoinsWithSignedRequests) {
    auto run = BootWithKey("k3y-s3cret");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "sample-game: sign-in: ok, player 42\n")) << run.output;
    EXPECT_TRUE(Contains(run.output, "sample-game: save-coins: ok, saved ")) << run.output;
    EXPECT_FALSE(Contains(run.output, "k3y-s3cret")) << "secrets stay out of the log";
    auto requests = _server.Requests();
    // Stops the test before the indexing below when a request is missing. Exactly two also means
    // that neither call was repeated.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].request.path, "/game/signin");
    EXPECT_EQ(requests[1].request.path, "/game/save");
    // The server's own verdict on each signature, with its reason printed on failure.
    for (const auto &r : requests) EXPECT_TRUE(r.signOk) << r.reason;
    EXPECT_EQ(requests[1].request.Header("authorization"), "tok-7");
    auto body = JsonValue::Parse(requests[1].request.body);
    // The bound includes the 10 starting coins, so a save sent before any income counts too.
    EXPECT_GE(Number(body.At("coins")), 10);
}

// A refused sign-in does not end the game: the run still finishes with status 0, and only the save
// call is left out.
TEST_F(ZemraBootGameServerTest, AWrongSecretIsRefusedAndTheCoinsAreNotSent) {
    auto run = BootWithKey("not-the-secret");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(Contains(run.output, "sample-game: sign-in: refused (code 1001: sign error: sign mismatch)"))
        << run.output;
    EXPECT_EQ(_server.Count("/game/save"), 0);
    EXPECT_FALSE(Contains(run.output, "not-the-secret"));
}

// The served tree's server is up and the run ends at once (a data folder that cannot be made):
// the program still exits, and says why.
TEST_F(ZemraBootTest, AFailureRightAfterServingStillEndsTheProgram) {
    // The blocker is a plain file, so a folder below it cannot be created. The other two folders
    // may stay empty, because the run ends on the data folder.
    const fs::path served = _home / "served", package = _home / "package", blocker = _home / "a-file";
    fs::create_directories(served);
    fs::create_directories(package);
    test::WriteFile(blocker, "not a folder");
    // A hang at exit can depend on the timing of threads, so three runs give it more chances to
    // show.
    for (int run = 0; run < 3; ++run) {
        std::string error;
        // The arguments are a list here, so the paths need no quoting.
        auto boot = test::ChildProcess::Start({std::string(ZEMRA_BINARY_DIR) + "/bin/zemra-boot", "--uncapped",
                                               "--serve", served.string(), "--package", package.string(), "--data",
                                               (blocker / "data").string()},
                                              &error);
        ASSERT_TRUE(boot) << error;
        // An empty result means the program was still running after 30 seconds; the test then
        // fails with its output instead of hanging too.
        auto status = boot->Wait(std::chrono::seconds(30));
        ASSERT_TRUE(status) << "zemra-boot did not end:\n" << boot->Output();
        EXPECT_EQ(*status, 1) << boot->Output();
        EXPECT_TRUE(Contains(boot->Output(), "cannot create the data folder " + (blocker / "data").string()))
            << boot->Output();
    }
}

// Frames follow the rate the game sets (its module host runs at 30 per second), not the boot's 60:
// two seconds of game are about 60 frames.
TEST_F(ZemraBootTest, FramesFollowTheRateTheGameSets) {
    auto run = Boot("--seconds 2");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string marker = "window MainWnd after ";
    const size_t at = run.output.find(marker);
    ASSERT_NE(at, std::string::npos) << run.output;
    // atoi reads the digits right after the marker and stops at the space, so "after 60 frames"
    // gives 60.
    const int frames = std::atoi(run.output.c_str() + at + marker.size());
    // One frame either way is allowed for where the two seconds begin and end. At the boot's own
    // rate of 60 the count would be near 120 and fail.
    EXPECT_GE(frames, 59) << run.output;
    EXPECT_LE(frames, 61) << run.output;
}

// Ctrl-C while the game runs ends it as the player left it: the window once more, the game's save
// on the way out, status 0.
TEST_F(ZemraBootTest, CtrlCWhileTheGameRunsShowsTheWindowAndSaves) {
    std::string error;
    // No frame or time limit is given, so the signal is what ends this run.
    auto boot = test::ChildProcess::Start({std::string(ZEMRA_BINARY_DIR) + "/bin/zemra-boot", "--uncapped"}, &error);
    ASSERT_TRUE(boot) << error;
    // The signal must arrive while the game runs and not during startup, so the test waits for the
    // first window. The long limit leaves room for publishing and downloading into an empty cache.
    ASSERT_TRUE(boot->WaitForLine("window MainWnd:", std::chrono::minutes(2))) << boot->Output();
    boot->Signal(SIGINT);
    auto status = boot->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status) << "zemra-boot did not end:\n" << boot->Output();
    EXPECT_EQ(*status, 0) << boot->Output();
    const std::string &output = boot->Output();
    // The marker with "after" belongs to the closing print of the window; the one at startup has a
    // colon right after the name, so it cannot match here.
    const size_t window = output.find("window MainWnd after "), saved = output.find("sample-game: saved, "),
                 stopped = output.find("stopped by the player");
    ASSERT_NE(window, std::string::npos) << output;
    ASSERT_NE(saved, std::string::npos) << output;
    ASSERT_NE(stopped, std::string::npos) << output;
    EXPECT_LT(window, stopped) << output;
    EXPECT_TRUE(fs::exists(_home / "data" / "zemra" / "persistent" / "Archives" / "sample-game.json"));
}

// The version check refuses 0.9.0. That is an answer and not a failure, so the status is 2 and not
// 1.
TEST_F(ZemraBootTest, AStopVerdictEndsWithStatusTwo) {
    auto run = Boot("--app-version 0.9.0 --frames 5");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(Reason(run).find("may not start any more"), std::string::npos) << run.output;
}

TEST_F(ZemraBootTest, AFailedStageNobodyCanRetryEndsWithStatusOne) {
    // Nothing is expected to listen on port 1, so the first stage that needs the CDN fails at
    // once. Without --yes the offer to retry is declined; with it each retry is accepted, and
    // --retries 1 keeps that from going on.
    test::TempDir package;
    auto run = Boot("--cdn http://127.0.0.1:1/ --package " + test::Quoted(package.Path()) + " --frames 5");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(Reason(run).find("declined: no terminal to ask and no --yes"), std::string::npos) << run.output;
    auto retried =
        Boot("--cdn http://127.0.0.1:1/ --package " + test::Quoted(package.Path()) + " --yes --retries 1 --frames 5");
    EXPECT_EQ(retried.status, 1) << retried.output;
    EXPECT_NE(Reason(retried).find("gave up after 1 retries"), std::string::npos) << retried.output;
}

TEST_F(ZemraBootTest, HelpAndBadArguments) {
    auto help = test::RunProgram("zemra-boot", "--help");
    EXPECT_EQ(help.status, 0);
    for (const char *text : {"--cdn", "--project", "--game-server", "--game-server-key", "--yes", "--frames",
                             "--uncapped", "--screenshots", "exit status"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    // Each entry is refused before anything boots. Some are wrong only in combination: --frames
    // and --seconds each work alone but not together, and --game-server is given here without its
    // key file.
    for (const char *bad : {"--reachability satellite", "--frames 3 --seconds 1", "--cdn http://x/", "--language XX",
                            "--game-server http://127.0.0.1:1", "--project /no/such/game.json", "--public-key AAAA"}) {
        auto run = test::RunProgram("zemra-boot", bad);
        EXPECT_EQ(run.status, 2) << bad << "\n" << run.output;
    }
    // The status alone does not tell which argument was refused, so this checks that the message
    // names the option.
    auto key = test::RunProgram("zemra-boot", "--public-key not-a-key");
    EXPECT_NE(key.output.find("--public-key: not an Ed25519 public key"), std::string::npos) << key.output;
}

} // namespace
} // namespace zemra
