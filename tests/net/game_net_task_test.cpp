/*
 * Checks how a game request ends, both for the container above a task and for the task's own
 * hooks. A test scripts an answer on the loopback server, starts a LoginTask under a
 * RecordingContainer and steps the engine until the container has a report. Code 0 gives an ok
 * report, while other codes and unusable answers give a failed one with type None, and a transport
 * failure gives an error with type Retry. Reports, hooks and log lines pile up, so a test that
 * runs the task repeatedly must clear them between runs.
 */
#include "zemra/net/game_net_task.h"

#include "zemra/net/net_server.h"
#include "zemra/net/net_task_container.h"

#include "net/net_env.h"
#include "support/thrown.h"
#include "support/web_steps.h"

#include <gtest/gtest.h>

namespace zemra {
namespace {

using test::GameAnswer;
using test::StepUntil;

// Posts {"level": 3} to "login" and records its hooks.
class LoginTask : public GameNetTask {
public:
    std::vector<std::string> hooks;

protected:
    void OnTaskStart() override {
        // Passing the task's own NetEvent() as the listener is what brings the answer back to the
        // hooks below.
        NetServer::Instance()->SendToServer("login", JsonValue::Parse(R"({"level":3})"), NetEvent());
    }
    void OnTaskComplete(const JsonValue &data, const std::shared_ptr<IHttpResponse> &) override {
        // Keeps just the "data" part of the answer, so {"code":0,"data":{"gold":5}} is recorded as
        // complete:{"gold":5}.
        hooks.push_back("complete:" + data["data"].ToJson());
    }
    void OnTaskCompleteError(const JsonValue &, const std::shared_ptr<IHttpResponse> &) override {
        hooks.push_back("completeError");
    }
    void OnTaskError(const std::string &message, const std::shared_ptr<IHttpResponse> &) override {
        hooks.push_back("error:" + message);
    }
};

// Records what its children report.
class RecordingContainer : public NetTaskContainer {
public:
    std::vector<std::string> reports;
    void OnChildComplete(bool succeed, const std::shared_ptr<INetTask> &child, NetErrorType errorType) override {
        reports.push_back(child->Name() + (succeed ? " ok " : " failed ") + ToString(errorType));
    }
    void OnChildError(const std::shared_ptr<INetTask> &child, NetErrorType errorType) override {
        reports.push_back(child->Name() + " error " + ToString(errorType));
    }

protected:
    // Does nothing, so a Retry report stays a report: no second request is sent and each run
    // yields one entry.
    void OnRestartTasks(bool) override {}
    void OnStartTasks() override {}
};

class GameNetTaskTest : public testing::Test {
protected:
    // Runs one LoginTask under a recording container until it has reported.
    void Run() {
        task->Start(container);
        // The predicate looks at whether a report exists, not whether it is new, so old reports
        // must be cleared before Run is called again. A failed ASSERT leaves only this helper, and
        // the calling test carries on.
        ASSERT_TRUE(StepUntil([&] { return !container->reports.empty(); }));
    }

    // Declared before the task and the container, so NetServer is configured before they exist and
    // the environment is torn down after these members are released.
    test::NetEnv env;
    std::shared_ptr<LoginTask> task = std::make_shared<LoginTask>();
    std::shared_ptr<RecordingContainer> container = std::make_shared<RecordingContainer>();
};

TEST_F(GameNetTaskTest, CodeZeroIsASuccess) {
    env.server.Game("/api/login", GameAnswer::Ok(R"({"gold":5})"));
    Run();
    EXPECT_EQ(container->reports, std::vector<std::string>{"LoginTask ok None"});
    EXPECT_EQ(task->hooks, std::vector<std::string>{R"(complete:{"gold":5})"});
    EXPECT_EQ(task->Container(), container);
    // The server recomputes the signature, so this also proves that the task's request went out
    // correctly signed.
    EXPECT_TRUE(env.server.Requests().at(0).signOk);
}

TEST_F(GameNetTaskTest, ServerCodesAndUnjudgeableAnswersAreFailedCompletions) {
    // The server's message is logged when there is one, and "unknown" stands in when it is absent,
    // as for code -2. The configured secret in the third message comes out as ******. The code
    // must be a number inside an object: the string "0" and the array [0] are both refused instead
    // of being read as success.
    struct Case {
        GameAnswer answer;
        std::string logLine;
    } cases[] = {
        {GameAnswer::Code(7, "等级不足"), "log:GameNetTask(LoginTask) errCode: 7, errMsg: 等级不足"},
        {GameAnswer::Code(-2), "log:GameNetTask(LoginTask) errCode: -2, errMsg: unknown"},
        {GameAnswer::Code(9, "bad key app-secret-K9"), "log:GameNetTask(LoginTask) errCode: 9, errMsg: bad key ******"},
        {GameAnswer::Raw(R"({"msg":"no code"})"),
         "error:GameNetTask(LoginTask) bad answer: the answer has no \"code\""},
        {GameAnswer::Raw(R"({"code":"0"})"), "error:GameNetTask(LoginTask) bad answer: its \"code\" is not an int32"},
        {GameAnswer::Raw(R"([0])"), "error:GameNetTask(LoginTask) bad answer: the answer has no \"code\""},
    };
    for (const auto &c : cases) {
        // Setting the same path again replaces the previous case's answer.
        env.server.Game("/api/login", c.answer);
        // Without this, Run would see the last case's report and return before the new answer
        // arrived.
        container->reports.clear();
        task->hooks.clear();
        env.logger->lines.clear();
        Run();
        // The exchange itself completed, so the type is None: asking again would not be a cure for
        // an answer the server chose to give.
        EXPECT_EQ(container->reports, std::vector<std::string>{"LoginTask failed None"}) << c.logLine;
        EXPECT_EQ(task->hooks, std::vector<std::string>{"completeError"}) << c.logLine;
        EXPECT_EQ(env.logger->lines, std::vector<std::string>{c.logLine});
    }
}

TEST_F(GameNetTaskTest, TransportFailuresAskForARetry) {
    // The order of the cases matters, because they share one server. The first two replace the
    // answer, the third shortens the time limit, and the last stops the server for good, so
    // nothing that needs an answer can follow it.
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string error; // start of OnTaskError's message
    } cases[] = {
        {"500", [&] { env.server.Game("/api/login", GameAnswer::Ok().FailFirst(1)); },
         "HTTP/1.1 500 Internal Server Error"},
        {"not JSON", [&] { env.server.Game("/api/login", GameAnswer::Raw("<html>busy</html>")); },
         "the response is not JSON: "},
        {"time-out",
         [&] {
             auto config = env.Config();
             // A limit of 1 against an answer held back for 3 makes the client give up first. The
             // short limit stays in force for the next case.
             config.NetTimeout = 1;
             NetServer::Instance()->SetConfig(config);
             env.server.Game("/api/login", GameAnswer::Ok().Delay(3));
         },
         ""},
        {"server down", [&] { env.server.Stop(); }, ""},
    };
    for (const auto &c : cases) {
        container->reports.clear();
        task->hooks.clear();
        c.arrange();
        Run();
        EXPECT_EQ(container->reports, std::vector<std::string>{"LoginTask error Retry"}) << c.name;
        ASSERT_EQ(task->hooks.size(), 1u) << c.name;
        // With position 0, rfind can match only at the very start, which makes this a prefix test.
        // The rest of the message, such as the parser's detail, is left open.
        EXPECT_EQ(task->hooks[0].rfind("error:" + c.error, 0), 0u) << c.name << ": " << task->hooks[0];
        EXPECT_GT(task->hooks[0].size(), std::string("error:").size()) << c.name; // never an empty error
    }
}

TEST_F(GameNetTaskTest, AnAnswerThatIsNotJsonDataIsAFailedCompletion) {
    // A task that asks for text gets no JSON value to judge.
    class TextTask : public LoginTask {
        void OnTaskStart() override {
            NetServer::Instance()->SendToServer("login", JsonValue::Parse("{}"), NetEvent(), true,
                                                HttpResponseType::Text);
        }
    };
    // This answer would be a success for LoginTask; the requested response type alone turns it
    // into a failure.
    env.server.Game("/api/login", GameAnswer::Ok());
    auto textTask = std::make_shared<TextTask>();
    // Started by hand because Run would start the fixture's LoginTask instead.
    textTask->Start(container);
    ASSERT_TRUE(StepUntil([&] { return !container->reports.empty(); }));
    EXPECT_EQ(container->reports, std::vector<std::string>{"TextTask failed None"});
    EXPECT_EQ(textTask->hooks, std::vector<std::string>{"completeError"});
    EXPECT_EQ(env.logger->lines,
              std::vector<std::string>{"error:GameNetTask(TextTask) bad answer: the answer is not JSON"});
}

TEST_F(GameNetTaskTest, ATaskNotOwnedBySharedPtrIsAClearError) {
    // No shared_ptr owns this object, so nothing could keep it alive until an answer came; Start
    // throws and names the class.
    LoginTask onStack;
    EXPECT_EQ(test::ThrownMessage([&] { onStack.Start(nullptr); }),
              "LoginTask: a GameNetTask must be owned by std::shared_ptr (make_shared)");
}

TEST_F(GameNetTaskTest, WithoutAContainerTheTaskStillRunsItsHooks) {
    env.server.Game("/api/login", GameAnswer::Ok());
    task->Start(nullptr);
    // Waits on the hooks, since without a container there are no reports to wait for.
    ASSERT_TRUE(StepUntil([&] { return !task->hooks.empty(); }));
    EXPECT_EQ(task->hooks, std::vector<std::string>{"complete:{}"});
}

} // namespace
} // namespace zemra
